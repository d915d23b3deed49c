/*
 * Runs two servers for one channel name in a single process, told apart by their instance strings,
 * to see which of them answers a message. A handler declines by returning kNotServed, and the
 * message then goes on to the other copy. The first to listen holds the shared name; another gets
 * it by calling listen again after the holder is gone.
 */
#include "platform/ipc/shared_channel.h"

#include "runtime_sandbox.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// The server receives this as the value that means "declined", so a handler cannot use -1 as a
// real answer.
constexpr qint64 kNotServed = -1;
const QString kName = QStringLiteral("CALL_TEST_SHARED");

// A running copy of the program: its handler serves only while it "has a
// practice open", and counts the messages it got.
struct Copy {
    bool serves = false;
    qint64 answer = 0;
    int received = 0;
    std::unique_ptr<platform::ipc::SharedChannelServer> server;

    Copy(const QString &instance, qint64 answer) : answer(answer)
    {
        // The handler captures this, so a Copy must not be moved while its server lives.
        server = std::make_unique<platform::ipc::SharedChannelServer>(
            kName,
            [this](qint64, qint64) {
                ++received;
                // Plain answer would name the constructor's parameter, which the lambda does not
                // capture.
                return serves ? this->answer : kNotServed;
            },
            kNotServed, nullptr, instance);
    }
};

TEST(SharedChannel, TheMessageReachesTheCopyThatCanServeIt)
{
    const struct {
        const char *what;
        bool firstServes, secondServes;
        qint64 expected;
        int firstReceived, secondReceived;
    } cases[] = {
        {"only the copy started second", false, true, 20, 1, 1},
        {"the copy holding the name", true, true, 10, 1, 0},
        {"neither", false, false, kNotServed, 1, 1},
    };
    for (const auto &c : cases) {
        RuntimeSandbox runtime;
        Copy first(QStringLiteral("1"), 10), second(QStringLiteral("2"), 20);
        ASSERT_TRUE(first.server->listen());
        ASSERT_TRUE(second.server->listen());
        EXPECT_TRUE(first.server->holdsSharedName());
        EXPECT_FALSE(second.server->holdsSharedName());
        first.serves = c.firstServes;
        second.serves = c.secondServes;
        // First case: copy 1 declines and copy 2 answers 20, so each received one message. Second:
        // copy 1 answers 10 and copy 2 is not asked. Third: both decline and the sender gets
        // kNotServed.
        EXPECT_EQ(platform::ipc::sendMessage(kName, 0, 0), c.expected) << c.what;
        EXPECT_EQ(first.received, c.firstReceived) << c.what;
        EXPECT_EQ(second.received, c.secondReceived) << c.what;
    }
}

TEST(SharedChannel, ACopyTakesTheNameOverWhenItsHolderIsGone)
{
    RuntimeSandbox runtime;
    auto first = std::make_unique<Copy>(QStringLiteral("1"), 10);
    Copy second(QStringLiteral("2"), 20);
    second.serves = true;
    ASSERT_TRUE(first->server->listen());
    ASSERT_TRUE(second.server->listen());
    // Destroying the Copy destroys its server, as the end of the program would.
    first.reset();
    // The holder's socket is gone; a copy that died would leave it behind.
    EXPECT_FALSE(platform::ipc::sendMessage(kName, 0, 0).has_value());
    // This copy was listening already; the repeated call makes it try for the shared name again.
    ASSERT_TRUE(second.server->listen());
    EXPECT_TRUE(second.server->holdsSharedName());
    EXPECT_EQ(platform::ipc::sendMessage(kName, 0, 0), 20);
}

} // namespace

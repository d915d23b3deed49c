/*
 * Checks a lock that is held through a lock file, between two holders in one process and between
 * processes. Child processes take the lock and are then killed, which shows that a file left
 * behind does not block the next holder.
 */
#include "platform/system/process_lock.h"

#include "../../support/child_process.h"
#include "../../support/without_file_overrides.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

using platform::ProcessLock;

// POSIX record locks belong to the process and would let the second holder in, so exclusion inside
// one process needs its own test.
TEST(ProcessLock, TwoHoldersExcludeEachOtherInOneProcess)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.lock"));
    ProcessLock first, second;
    ASSERT_EQ(first.tryLock(path), ProcessLock::Locked);
    EXPECT_EQ(second.tryLock(path), ProcessLock::Busy);
    EXPECT_FALSE(second.isLocked());

    ASSERT_TRUE(first.setNote("/data/Vendita.QV1"));
    // The note is read by path alone, without the object that holds the lock.
    EXPECT_EQ(ProcessLock::note(path), "/data/Vendita.QV1");

    first.release();
    EXPECT_FALSE(QFile::exists(path)) << "the holder removes its lock file";
    EXPECT_EQ(second.tryLock(path), ProcessLock::Locked);

    // The move hands the lock over without a gap: "first" still finds it busy.
    ProcessLock moved = std::move(second);
    EXPECT_TRUE(moved.isLocked());
    EXPECT_EQ(first.tryLock(path), ProcessLock::Busy) << "a moved lock is still held";
}

TEST(ProcessLock, ALockDiesWithItsProcess)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.lock"));
    ProcessLock mine;
    {
        ChildProcess other([&] {
            // Static, so that the lock is not released when the lambda returns; it lasts until the
            // process is killed.
            static ProcessLock held;
            held.tryLock(path);
        });
        ASSERT_TRUE(other.started());
        EXPECT_EQ(mine.tryLock(path), ProcessLock::Busy);
        other.kill();
        // Killed, it removed nothing: the stale file is there, unlocked.
        EXPECT_TRUE(QFile::exists(path));
    }
    // The file still exists, so it is a live lock and not the file that makes a path busy.
    EXPECT_EQ(mine.tryLock(path), ProcessLock::Locked);
}

TEST(ProcessLock, ALockFileThatIsReadOnlyHereStillMeetsItsHolder)
{
    // Another user of a shared folder made the lock file; this one may only
    // read it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.lock"));
    ChildProcess holder([&] {
        static ProcessLock held;
        held.tryLock(path);
        // The mode changes only after the lock is taken, so the holder is not hindered by it.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                        QFileDevice::ReadOther);
    });
    ProcessLock mine;
    {
        // Permission bits do not stop a superuser, so the read-only case is tried inside this
        // scope.
        WithoutFileOverrides asUser;
        EXPECT_EQ(mine.tryLock(path), ProcessLock::Busy);
        holder.kill();
        EXPECT_EQ(mine.tryLock(path), ProcessLock::Locked);
    }
    ProcessLock writer;
    // "mine" still holds the lock that it took with read access only.
    EXPECT_EQ(writer.tryLock(path), ProcessLock::Busy) << "a reader's lock keeps writers out";
}

TEST(ProcessLock, AFolderWhereNoFileCanBeMadeFails)
{
    QTemporaryDir dir;
    ProcessLock lock;
    // A lock that cannot be tried is Failed, not Busy, so callers can tell the two apart.
    EXPECT_EQ(lock.tryLock(dir.filePath(QStringLiteral("missing/doc.lock"))), ProcessLock::Failed);
    EXPECT_FALSE(lock.isLocked());
}

} // namespace

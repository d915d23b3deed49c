#pragma once
// Drawing through libraries that may crash or loop on damaged input: the
// drawing runs in a forked child process, which is ended when it overruns
// its time limit, so that neither a crash nor a loop reaches the program.

#include <QImage>

#include <chrono>
#include <functional>

namespace richtext
{

// The image that `draw` makes in a child process, or a null image when the
// child crashes, fails or does not finish within `limit`.
QImage drawInChildProcess(const std::function<QImage()> &draw, std::chrono::milliseconds limit);

} // namespace richtext

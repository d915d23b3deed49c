#pragma once
// Facts about the computer that the technical support asks for, read from
// the files the kernel and the distribution keep them in. Every reader takes
// the root those files live under: "/" for this machine, a fixture folder in
// the tests. A fact that cannot be read comes back empty (or zero).

#include <QString>
#include <QtGlobal>

namespace platform
{

// The distribution's name as it presents itself (PRETTY_NAME of
// etc/os-release, else usr/lib/os-release), and its VERSION_ID.
QString osPrettyName(const QString &root = QStringLiteral("/"));
QString osVersionId(const QString &root = QStringLiteral("/"));

// The running kernel's release ("6.1.0-18-amd64") split into its first three
// numbers; a part that is missing is 0. `valid` is false when the release
// cannot be read or does not start with a number.
struct KernelVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
    bool valid = false;
};
KernelVersion kernelVersion(const QString &root = QStringLiteral("/"));

// The "model name" of the first processor in proc/cpuinfo.
QString cpuModelName(const QString &root = QStringLiteral("/"));

// MemTotal and MemAvailable of proc/meminfo, in bytes.
struct MemoryInfo {
    qint64 totalBytes = 0;
    qint64 availableBytes = 0;
};
MemoryInfo memoryInfo(const QString &root = QStringLiteral("/"));

} // namespace platform

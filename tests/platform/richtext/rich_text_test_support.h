#pragma once
// Small helpers over QTextDocument shared by the rich-text tests.

#include <QByteArray>
#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextTable>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace richtext_test
{

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Every text fragment of the document in order, tables included.
inline std::vector<QTextFragment> fragments(const QTextDocument &doc)
{
    std::vector<QTextFragment> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it)
            out.push_back(it.fragment());
    }
    return out;
}

inline std::vector<QTextImageFormat> pictures(const QTextDocument &doc)
{
    std::vector<QTextImageFormat> out;
    for (const QTextFragment &f : fragments(doc)) {
        if (f.charFormat().isImageFormat())
            out.push_back(f.charFormat().toImageFormat());
    }
    return out;
}

// The format of the first fragment that contains `text`.
inline QTextCharFormat formatOf(const QTextDocument &doc, const QString &text)
{
    for (const QTextFragment &f : fragments(doc)) {
        if (f.text().contains(text))
            return f.charFormat();
    }
    return {};
}

inline QTextCharFormat formatOfExact(const QTextDocument &doc, const QString &text)
{
    for (const QTextFragment &f : fragments(doc)) {
        if (f.text() == text)
            return f.charFormat();
    }
    return {};
}

inline Qt::Alignment alignmentOf(const QTextBlock &block)
{
    return block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
}

inline QTextTable *firstTable(const QTextDocument &doc)
{
    for (QTextFrame *f : doc.rootFrame()->childFrames()) {
        if (auto *t = qobject_cast<QTextTable *>(f))
            return t;
    }
    return nullptr;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QTextBlock blockWith(const QTextDocument &doc, const QString &text)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b.text().contains(text))
            return b;
    }
    return {};
}

// A stable test name from a file name: its stem, with every character that
// is not a letter or a digit as "_" ("pile-of-poo.rtf" gives "pile_of_poo").
inline std::string fileTestName(std::string_view file)
{
    const size_t dot = file.rfind('.');
    std::string name(file.substr(0, dot == std::string_view::npos ? file.size() : dot));
    for (char &c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            c = '_';
    }
    return name;
}

} // namespace richtext_test

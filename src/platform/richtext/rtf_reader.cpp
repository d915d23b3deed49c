/*
 * Fills a QTextDocument through a cursor from RTF bytes, or from plain text when the \rtf header
 * is missing. One loop takes tokens from the lexer and treats each by the destination on top of a
 * stack of group states, which an opening brace copies and a closing one drops. Text gathers in
 * two stages, raw bytes until they can be decoded, then characters of one format, and enters the
 * document when the format, paragraph, cell or group changes. Code that inserts anything else must
 * therefore flush both first, bytes before characters. Tables, footnotes and pictures share the
 * one cursor and the note of a pending paragraph.
 */
#include "platform/richtext/rtf_reader.h"

#include "base/codepages.h"
#include "platform/richtext/hidden_text.h"
#include "platform/richtext/rich_text_units.h"
#include "platform/richtext/rtf_charsets.h"
#include "platform/richtext/rtf_lexer.h"
#include "platform/richtext/rtf_picture.h"

#include <QAbstractTextDocumentLayout>
#include <QAtomicInt>
#include <QColor>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace richtext
{

namespace
{

// Past this depth further groups are folded into the deepest one: nothing
// real nests this far, and it bounds the reader's memory on hostile input.
constexpr int MaxGroupDepth = 2000;
// Bounds both the cells kept from a row's definition and the column that text can reach; columns
// count from 0, so the last one is 62.
constexpr int MaxColumns = 63;

// What the content of the current group is for. A nested group starts with its parent's value, so
// whatever lies inside a skipped group is skipped too.
enum class Destination {
    Text,
    FontTable,
    ColorTable,
    Picture,
    Skip,
    // \upr holds an 8-bit copy of its text and a \*\ud group with the
    // Unicode one: only the latter is read.
    UprSkip,
    // A drawing shape (\shpinst): only a picture among its properties
    // (\sp with its name \sn and value \sv) is read.
    Shape,
    ShapePropertyName,
    ShapePropertyValue,
    FieldInstruction,
};

// The states are compared as a whole: characters gather into one run while the state stays equal,
// so a field added here splits runs wherever it differs.
struct CharState {
    // -1 means that no \f was read. Such text takes the default font's family but the document's
    // code page.
    int font = -1;
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, strike = false, hidden = false;
    int vertical = 0; // 1 superscript, -1 subscript
    QFont::Capitalization caps = QFont::MixedCase;
    // Both colours are indexes into the colour table; 0 leaves the colour to the document.
    int color = 0;
    int background = 0;
    QString href; // inside the result of a HYPERLINK field
    bool operator==(const CharState &) const = default;
};

// Lengths are in twips, as read. \pard resets the whole struct, inTable included, and the next
// content after that leaves the table.
struct ParaState {
    int alignment = 0; // 0 left, 1 right, 2 centre, 3 justified
    int left = 0, right = 0, first = 0;
    int before = 0, after = 0;
    // With lineMultiple, 240 is single spacing. Without it a positive value is the least height in
    // twips, a negative one the exact height, and 0 leaves the line height alone.
    int lineSpacing = 0;
    bool lineMultiple = false;
    bool pageBreakBefore = false;
    bool inTable = false;
    std::vector<int> tabs;
};

// The owns flags and kept belong to the one group that set them. groupOpen clears them in its
// copy, or the end of a nested group would already finish its parent's picture, font or
// instruction.
struct GroupState {
    CharState chars;
    ParaState para;
    Destination destination = Destination::Text;
    int unicodeSkip = 1;
    bool ownsPicture = false;
    bool ownsFont = false;
    bool ownsInstruction = false;
    // A group kept as read, to be written back: where it starts in the input.
    enum class Kept { None, Footnote, HeaderFooter } kept = Kept::None;
    // The offset of the opening brace, so that the bytes cut out later are a complete group.
    int64_t start = 0;
};

struct FontEntry {
    QString name;
    int charset = -1; // -1: the font table gives none
    // 0 means that no \cpg was given and the charset decides.
    int codepage = 0;
};

// The value less 1 is the index into CellDef::borders, so both orders must stay the same.
enum class Side { None, Top, Left, Bottom, Right };

struct CellDef {
    // Measured from the same point as \trleft. A cell's width is the distance from the edge before
    // it: edges 2000 and 5000 in a row starting at 0 give widths of 2000 and 3000.
    int rightEdge = 0;
    int borders[4] = {0, 0, 0, 0}; // top, left, bottom, right, twips
    int shading = 0;               // colour table index
    int shadingPercent = 0;        // \clshdng, hundredths of a per cent
};

// The target of a HYPERLINK field instruction: its address, or "#" and the
// bookmark of a \l switch; empty for any other field.
QString hyperlinkTarget(const QString &instruction)
{
    QStringList words;
    // Arguments are separated by blanks; quotes hold blanks in.
    static const QRegularExpression argument(QStringLiteral("\"([^\"]*)\"?|(\\S+)"));
    for (auto it = argument.globalMatch(instruction); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // A quoted argument is told by its first character and not by an empty capture, so that a
        // pair of quotes with nothing between them still counts as an argument.
        words.append(m.captured(0).startsWith(u'"') ? m.captured(1) : m.captured(2));
    }
    if (words.isEmpty() || words[0].compare(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return {};
    QString address, bookmark;
    // The first word that is no switch is the address. \o and \t have their argument jumped over,
    // or it would be taken for the address. For HYPERLINK "a b" \l "top" the words are HYPERLINK,
    // a b, \l and top, and the result is a b#top.
    for (int i = 1; i < words.size(); ++i) {
        const QString &w = words[i];
        if (w == QLatin1String("\\l") && i + 1 < words.size())
            bookmark = words[++i];
        else if ((w == QLatin1String("\\o") || w == QLatin1String("\\t")) && i + 1 < words.size())
            ++i;
        else if (!w.startsWith(u'\\') && address.isEmpty())
            address = w;
    }
    if (!bookmark.isEmpty())
        address += QLatin1Char('#') + bookmark;
    return address;
}

// Reads one input once. The cursor and the bytes are held by reference and must outlive the
// reader; the cursor is the caller's own and ends up behind the inserted content. The bytes are
// needed beside the lexer because kept groups are cut straight from them.
class RtfReader
{
public:
    RtfReader(QTextCursor &cursor, const QByteArray &input)
        : m_cursor(cursor), m_input(input), m_lexer(input)
    {
    }

    RtfPageSetup run();
    bool hasHiddenText() const { return m_hasHiddenText; }
    const QByteArray &headersFooters() const { return m_headersFooters; }
    // Kept groups name fonts and colours by number, so when there are any the caller stores the
    // font and colour tables beside them.
    bool keepsGroups() const { return !m_headersFooters.isEmpty() || m_keptFootnotes; }
    QStringList fontTable() const;
    QVariantList colorTable() const;

private:
    // Needs an open group; code that can run after the last one has closed has to check m_stack
    // first.
    GroupState &state() { return m_stack.back(); }

    void handleWord(const RtfToken &t);
    bool handleDestination(const QByteArray &word);
    bool handleShapeDestination(const QByteArray &word);
    void handleTextWord(const RtfToken &t);
    bool handleCharWord(const QByteArray &word, bool hasParam, int param);
    bool handleParaWord(const QByteArray &word, bool hasParam, int param);
    bool handleTableWord(const QByteArray &word, int param);
    void handlePictureWord(const QByteArray &word, bool hasParam, int param);
    void handleSymbol(char symbol);
    void handleText(const char *data, int size);
    void handlePictureText(const char *data, int size);
    void handleFontTableText(const char *data, int size);
    void finishFontName();
    void groupOpen();
    void groupClose();

    void appendChar(QChar c);
    void appendText(QString text);
    void appendByte(char byte);
    void flushBytes();
    void flushText();
    bool consumeSkip();
    QString decodeBytes(const QByteArray &bytes, const FontEntry *font) const;
    const FontEntry *fontEntry(int index) const;
    const FontEntry *currentFont() const;
    int codepageOf(const FontEntry *font) const;

    void prepareContent();
    void insertFootnoteMark();
    void attachFootnote(const QByteArray &footnote);
    void endParagraph();
    void applyBlockFormat();
    QTextCharFormat charFormat(const CharState &c) const;
    QTextBlockFormat blockFormat(const ParaState &p) const;
    QColor tableColor(int index) const;

    void startRow();
    void endCell();
    void ensureColumn();
    void endRow();
    void leaveTable();
    int minimumColumnTwips() const;
    void appendColumns(int count);
    void insertPicture();

    QTextCursor &m_cursor;
    const QByteArray &m_input;
    RtfLexer m_lexer;
    std::vector<GroupState> m_stack;
    // Groups open past MaxGroupDepth. They have no state and are only counted, so that closing
    // braces still match.
    int m_foldedGroups = 0;
    // Set by \* at the start of a group: the next word names an optional destination.
    bool m_starPending = false;
    // True from an opening brace to the token after it; \* passes it on to the next one.
    bool m_groupStart = false;

    std::unordered_map<int, FontEntry> m_fonts;
    // The font that \fcharset, \cpg and name text go to; -1 until the first \f of the table.
    int m_fontNumber = -1;
    QByteArray m_fontName;
    std::vector<QColor> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
    // Tells an entry without components, which becomes an invalid colour, from black.
    bool m_colorGiven = false;
    int m_defaultFont = -1;
    int m_ansiCodepage = 1252;

    // Decoded characters not yet in the document. They all share the state in m_textState, which
    // is taken from the first of them.
    QString m_text;
    CharState m_textState;
    QByteArray m_bytes;
    bool m_leadBytePending = false; // m_bytes ends with the first byte of a double-byte character
    int m_skip = 0;

    // A paragraph mark is turned into a new block only when something
    // follows it, so that a table right after a paragraph does not get an
    // empty one in between.
    bool m_pendingBlock = false;
    // The current block has received content since the last paragraph mark, so its format is still
    // to be set when the input ends.
    bool m_blockTouched = false;
    bool m_pageBreakNext = false;

    QTextTable *m_table = nullptr;
    // True from the start of a row to its \row. When it is false while m_table is set, the next
    // table content opens a new row.
    bool m_inCell = false;
    int m_row = 0;
    int m_column = 0;
    std::vector<CellDef> m_rowDef;
    CellDef m_cellDef;
    Side m_side = Side::None;
    int m_rowGap = 0;
    int m_rowLeft = 0; // \trleft: where the row starts, twips from the margin
    Qt::Alignment m_rowAlignment = Qt::AlignLeft;

    RtfPicture m_picture;
    // The first digit of a byte whose second has not come yet; -1 when there is none. It lives
    // here because a pair may be split between two tokens.
    int m_hexHigh = -1;
    QByteArray m_shapeProperty;
    bool m_shapeHadPicture = false; // its \shprslt copy is then not read

    QString m_instruction; // of the field being read

    RtfPageSetup m_page;
    // The outermost group's paragraph state, kept because the last block is formatted after the
    // stack has emptied.
    ParaState m_finalPara;
    bool m_hasHiddenText = false;
    QByteArray m_headersFooters;
    int m_footnotes = 0;
    bool m_keptFootnotes = false;
    int m_markStart = -1, m_markEnd = -1; // the last \chftn mark
};

// Reads to the end of the outermost group, then settles what was left waiting: open groups, an
// open table, and the format of the last block.
RtfPageSetup RtfReader::run()
{
    m_stack.reserve(64);
    RtfToken t = m_lexer.next();
    // The opening brace and \rtf were checked by the caller.
    for (; t.kind != RtfToken::End; t = m_lexer.next()) {
        if (t.kind == RtfToken::GroupOpen) {
            groupOpen();
            continue;
        }
        if (t.kind == RtfToken::GroupClose) {
            groupClose();
            // The outermost group has ended; bytes behind it are not read.
            if (m_stack.empty())
                break;
            continue;
        }
        if (m_stack.empty())
            continue;
        // The flag is taken over before the token is handled, as it holds for one token only.
        const bool atGroupStart = m_groupStart;
        m_groupStart = false;
        switch (t.kind) {
        case RtfToken::Word:
            // Comes ahead of every skip below: binary data may hold braces and backslashes, so it
            // has to be stepped over raw even in a group that is not read.
            if (t.word == "bin") {
                const RtfToken data = m_lexer.binary(t.hasParam ? t.param : 0);
                if (state().destination == Destination::Picture)
                    m_picture.data.append(data.data, data.size);
                break;
            }
            // Nothing inside a skipped group can start a destination again.
            if (state().destination == Destination::Skip) {
                m_starPending = false;
                break;
            }
            if (m_starPending) {
                m_starPending = false;
                // An optional destination: read only those we know.
                if (t.word == "shppict" ||
                    (t.word == "ud" && state().destination == Destination::UprSkip)) {
                    state().destination = Destination::Text;
                    break;
                }
                if (t.word == "shpinst" && handleShapeDestination(t.word))
                    break;
                if (t.word == "fldinst" && state().destination == Destination::Text) {
                    flushText();
                    state().destination = Destination::FieldInstruction;
                    state().ownsInstruction = true;
                    m_instruction.clear();
                    break;
                }
                // Without this, the words and text of an unknown optional group would end up in
                // the document.
                state().destination = Destination::Skip;
                break;
            }
            if (atGroupStart && handleDestination(t.word))
                break;
            handleWord(t);
            break;
        case RtfToken::Symbol:
            if (t.symbol == '*') {
                // \* counts only at the start of a group. The start flag is kept, so that the word
                // after it is still seen as the group's first.
                m_starPending = atGroupStart || m_starPending;
                m_groupStart = atGroupStart;
                break;
            }
            handleSymbol(t.symbol);
            break;
        case RtfToken::HexByte:
            // A \'xx counts as one fallback character. Other bytes are only gathered, because a
            // double-byte character may need the next token to be complete.
            if (state().destination == Destination::Text) {
                if (!consumeSkip())
                    appendByte(char(t.param));
            } else if (state().destination == Destination::FontTable) {
                // Gathered raw and decoded by finishFontName, when the font's charset is known.
                m_fontName.append(char(t.param));
            } else if (state().destination == Destination::FieldInstruction) {
                if (!consumeSkip())
                    m_instruction.append(QChar(base::cp1252ToUnicode(uint8_t(t.param))));
            }
            break;
        case RtfToken::Text:
            switch (state().destination) {
            case Destination::Text:
                handleText(t.data, t.size);
                break;
            case Destination::FieldInstruction: {
                // The fallback is counted in bytes and may be longer than this token; the rest
                // stays in m_skip.
                const int skipped = std::min(m_skip, t.size);
                m_skip -= skipped;
                m_instruction.append(decodeCp1252(t.data + skipped, t.size - skipped));
                break;
            }
            case Destination::Picture:
                handlePictureText(t.data, t.size);
                break;
            case Destination::FontTable:
                handleFontTableText(t.data, t.size);
                break;
            case Destination::ShapePropertyName:
                m_shapeProperty.append(t.data, t.size);
                break;
            case Destination::ColorTable:
                // Each semicolon ends an entry. A table that begins with a bare semicolon followed
                // by \red255\green0\blue0; gives an invalid colour at index 0 and red at index 1.
                for (int i = 0; i < t.size; ++i) {
                    if (t.data[i] == ';') {
                        m_colors.push_back(m_colorGiven ? QColor(m_red, m_green, m_blue)
                                                        : QColor());
                        m_red = m_green = m_blue = 0;
                        m_colorGiven = false;
                    }
                }
                break;
            default:
                break;
            }
            break;
        default:
            break;
        }
    }
    // Input that stops early is finished as if its braces were there, so that the last text,
    // picture and footnote still arrive.
    while (!m_stack.empty())
        groupClose();
    flushText();
    // Has to come before the last block is formatted: leaving the table moves the cursor behind it
    // and clears the pending mark.
    if (m_table)
        leaveTable();
    // A mark at the very end does give a new, empty block here, since nothing will follow that
    // could still ask for it.
    if (m_pendingBlock) {
        m_cursor.insertBlock();
        m_pendingBlock = false;
        applyBlockFormat();
    } else if (m_blockTouched) {
        applyBlockFormat();
    }
    return m_page;
}

void RtfReader::groupOpen()
{
    // Waiting bytes must be decoded with the font of the group they stand in, before the state
    // changes.
    flushBytes();
    // The content of a folded group acts on the deepest real one, so a change of format made
    // inside it lasts until that one closes.
    if (int(m_stack.size()) >= MaxGroupDepth) {
        ++m_foldedGroups;
        return;
    }
    if (m_stack.empty()) {
        m_stack.emplace_back();
    } else {
        GroupState copy = state();
        copy.ownsPicture = false;
        copy.ownsFont = false;
        copy.ownsInstruction = false;
        copy.kept = GroupState::Kept::None;
        m_stack.push_back(std::move(copy));
    }
    // The lexer already stands behind the brace, so the brace itself is one byte back.
    state().start = m_lexer.offset() - 1;
    m_groupStart = true;
    m_starPending = false;
}

// Finishes what the group owns while its state is still on the stack, then pops it and hands the
// results to the parent. The order matters: pictures and text are placed by the closing group's
// paragraph state, while footnote marks and link targets belong to the parent.
void RtfReader::groupClose()
{
    flushBytes();
    m_starPending = false;
    m_groupStart = false;
    if (m_foldedGroups > 0) {
        --m_foldedGroups;
        return;
    }
    if (m_stack.empty())
        return;
    GroupState &closing = state();
    if (m_stack.size() == 1) {
        // The document's own group: its last paragraph ends here.
        flushText();
        m_finalPara = closing.para;
    }
    if (closing.ownsPicture)
        insertPicture();
    if (closing.ownsFont)
        finishFontName();
    // Copied out now, because the reference to the closing state is dead after pop_back.
    const bool leavesText = closing.destination == Destination::Text;
    const bool endsInstruction = closing.ownsInstruction;
    const GroupState::Kept kept = closing.kept;
    // Runs from the opening brace to just behind the closing one, so both are included.
    const QByteArray keptBytes =
        kept == GroupState::Kept::None
            ? QByteArray()
            : m_input.mid(qsizetype(closing.start), qsizetype(m_lexer.offset() - closing.start));
    m_stack.pop_back();
    // Several header and footer groups are simply strung together, in the order read. A footnote
    // waits for the pop, so that a mark made for it takes the format of the text around it.
    if (kept == GroupState::Kept::HeaderFooter)
        m_headersFooters.append(keptBytes);
    else if (kept == GroupState::Kept::Footnote && !m_stack.empty())
        attachFootnote(keptBytes);
    // The field's result, which follows its instruction in the field's
    // group, is the link's text.
    if (endsInstruction && !m_stack.empty())
        state().chars.href = hyperlinkTarget(m_instruction);
    // A group's end also ends a pending \uc skip.
    m_skip = 0;
    if (leavesText && !m_stack.empty() && state().destination != Destination::Text)
        flushText();
}

// Called for the word that opens a group. True means that the word is used up; false passes it on
// to handleWord, as for a group that merely begins with \b.
bool RtfReader::handleDestination(const QByteArray &word)
{
    static const QByteArray skipped[] = {
        "stylesheet",
        "info",
        "nonshppict",
        "objdata",
        "annotation",
        "atnid",
        "atnauthor",
        "xe",
        "tc",
        "txe",
        "rxe",
        "private",
        "template",
        "revtbl",
        "filetbl",
        "listtable",
        "listoverridetable",
        "pgdsctbl",
        "themedata",
        "colorschememapping",
        "datastore",
        "latentstyles",
        "pn",
        "bkmkstart",
        "bkmkend",
        "comment",
        "docvar",
        "rsidtbl",
        "generator",
        "xmlnstbl",
        "mmathPr",
        "wgrffmtfilter",
        "shpinst",
        "do",
        "sp",
        "sn",
        "sv",
        "pict_bullet",
        "objclass",
        "objname",
        "expandedcolortbl",
        "ftnsep",
        "ftnsepc",
        "aftnsep",
        "aftnsepc",
        "panose",
        "falt",
        "fontemb",
        "fontfile",
        "userprops",
        "title",
        "subject",
        "author",
        "operator",
        "keywords",
        "company",
        "doccomm",
    };
    // Must come before the list: \shpinst, \sp, \sn and \sv are in it as well, and are skipped by
    // it wherever no shape is being read.
    if (handleShapeDestination(word))
        return true;
    if (word == "fonttbl") {
        flushText();
        state().destination = Destination::FontTable;
        return true;
    }
    if (word == "colortbl") {
        flushText();
        state().destination = Destination::ColorTable;
        return true;
    }
    if (word == "pict") {
        flushText();
        state().destination = Destination::Picture;
        state().ownsPicture = true;
        // Starts from nothing, so that neither sizes nor an odd hex digit of an earlier picture
        // reach this one.
        m_picture = RtfPicture();
        m_hexHigh = -1;
        return true;
    }
    // What QTextDocument cannot lay out is kept as read.
    static const QByteArray headersFooters[] = {"header", "headerl", "headerr", "headerf",
                                                "footer", "footerl", "footerr", "footerf"};
    const bool headerFooter = std::find(std::begin(headersFooters), std::end(headersFooters),
                                        word) != std::end(headersFooters);
    // The content is skipped here and groupClose cuts the whole group from the input. Inside
    // another destination the word falls through, so such a group is not kept.
    if ((headerFooter || word == "footnote") && state().destination == Destination::Text) {
        flushText();
        state().destination = Destination::Skip;
        state().kept = headerFooter ? GroupState::Kept::HeaderFooter : GroupState::Kept::Footnote;
        return true;
    }
    if (word == "upr") {
        state().destination = Destination::UprSkip;
        return true;
    }
    // The group of a single font opens with \f, which is no destination; handleWord makes the
    // entry.
    if (state().destination == Destination::FontTable && word == "f") {
        return false;
    }
    for (const QByteArray &name : skipped) {
        if (word == name) {
            flushText();
            state().destination = Destination::Skip;
            return true;
        }
    }
    return false;
}

// Shapes: Word and LibreOffice write a floating picture as a shape whose
// picture property ("pib", or "fillBlip" for a picture fill) holds the
// \pict; it is read where the shape is anchored. \shprslt holds a copy of
// the shape for readers that do not know shapes, read only when the shape
// gave no picture.
bool RtfReader::handleShapeDestination(const QByteArray &word)
{
    const Destination d = state().destination;
    // A new shape has given no picture yet. The word itself changes nothing, so the group stays
    // text and its \shpinst and \shprslt groups come back here.
    if ((word == "shp" || word == "shpgrp") && d == Destination::Text) {
        m_shapeHadPicture = false;
        return false;
    }
    if (word == "shpinst" && d == Destination::Text) {
        flushText();
        state().destination = Destination::Shape;
        return true;
    }
    if (word == "shprslt" && d == Destination::Text && m_shapeHadPicture) {
        flushText();
        state().destination = Destination::Skip;
        return true;
    }
    // Properties, and the shapes of a group (\shpgrp) with their own.
    if (d == Destination::Shape && (word == "sp" || word == "shp" || word == "shpinst"))
        return true;
    // The name comes before the value and is held until the value's group asks for it, so the old
    // one has to be cleared.
    if (d == Destination::Shape && word == "sn") {
        state().destination = Destination::ShapePropertyName;
        m_shapeProperty.clear();
        return true;
    }
    if (d == Destination::Shape && word == "sv") {
        state().destination = Destination::ShapePropertyValue;
        return true;
    }
    if (d == Destination::ShapePropertyValue && word == "pict" &&
        (m_shapeProperty.trimmed() == "pib" || m_shapeProperty.trimmed() == "fillBlip")) {
        // Lifts the group out of the property value. The caller then goes on to its own \pict
        // branch, which makes the group own the picture.
        state().destination = Destination::Text;
        m_shapeHadPicture = true;
        return false; // read as any picture
    }
    // Any other group inside a shape or a property value is left out, a \pict under another
    // property name included.
    if (d == Destination::Shape || d == Destination::ShapePropertyValue) {
        state().destination = Destination::Skip;
        return true;
    }
    return false;
}

// Sends a word on by the destination of its group. The same word may mean different things: \f
// opens an entry in the font table but selects a font in text.
void RtfReader::handleWord(const RtfToken &t)
{
    const Destination d = state().destination;
    if (d == Destination::Skip || d == Destination::UprSkip || d == Destination::Shape ||
        d == Destination::ShapePropertyName || d == Destination::ShapePropertyValue)
        return;
    if (d == Destination::FieldInstruction) {
        if (t.word == "u") {
            // The conversion to 16 bits turns a negative parameter into the unit it stands for: -3
            // becomes 0xFFFD.
            m_instruction.append(QChar(char16_t(t.param)));
            m_skip = state().unicodeSkip;
        }
        return;
    }
    if (d == Destination::FontTable) {
        if (t.word == "f") {
            // Finishes the font before this one, which has no group end of its own in a table
            // without a group per font.
            finishFontName();
            m_fontNumber = t.param;
            // The lookup alone creates the entry, so a font without a name is known too.
            m_fonts[m_fontNumber];
            // The group's end finishes a name that no semicolon closed. In a table without inner
            // groups it is the table's own group that does this.
            state().ownsFont = true;
        } else if (t.word == "fcharset" && m_fontNumber >= 0) {
            m_fonts[m_fontNumber].charset = t.param;
        } else if (t.word == "cpg" && m_fontNumber >= 0) {
            m_fonts[m_fontNumber].codepage = t.param;
        }
        return;
    }
    if (d == Destination::ColorTable) {
        // A word that names no component returns before m_colorGiven is set, so it cannot turn an
        // automatic entry into black.
        if (t.word == "red")
            m_red = std::clamp(t.param, 0, 255);
        else if (t.word == "green")
            m_green = std::clamp(t.param, 0, 255);
        else if (t.word == "blue")
            m_blue = std::clamp(t.param, 0, 255);
        else
            return;
        m_colorGiven = true;
        return;
    }
    if (d == Destination::Picture) {
        handlePictureWord(t.word, t.hasParam, t.param);
        return;
    }
    handleTextWord(t);
}

// Stores the values as they come; pictureSizeTwips sorts out missing sizes and limits the scale
// once the whole group has been read.
void RtfReader::handlePictureWord(const QByteArray &word, bool hasParam, int param)
{
    static const QByteArray kinds[] = {"pngblip",  "jpegblip", "wmetafile", "emfblip",
                                       "dibitmap", "wbitmap",  "macpict",   "pmmetafile"};
    for (const QByteArray &kind : kinds) {
        if (word == kind) {
            m_picture.kind = kind;
            // -1 records that the word had no number, which differs from a number of 0.
            m_picture.kindParam = hasParam ? param : -1;
            return;
        }
    }
    if (word == "picw")
        m_picture.picw = param;
    else if (word == "pich")
        m_picture.pich = param;
    else if (word == "picwgoal")
        m_picture.goalw = param;
    else if (word == "pichgoal")
        m_picture.goalh = param;
    else if (word == "picscalex")
        m_picture.scalex = param;
    else if (word == "picscaley")
        m_picture.scaley = param;
}

void RtfReader::handleTextWord(const RtfToken &t)
{
    const QByteArray &w = t.word;
    if (w == "u") {
        flushBytes();
        int value = t.param;
        if (value < 0)
            value += 65536;
        appendChar(QChar(char16_t(value & 0xFFFF)));
        // Replaces whatever was left of an earlier count.
        m_skip = state().unicodeSkip;
        return;
    }
    if (consumeSkip())
        return;
    flushBytes();
    if (w == "par" || w == "sect") {
        endParagraph();
        return;
    }
    if (w == "line") {
        appendChar(QChar::LineSeparator);
        return;
    }
    if (w == "tab") {
        appendChar(u'\t');
        return;
    }
    if (w == "page") {
        endParagraph();
        // Set after endParagraph, whose applyBlockFormat would otherwise use it up on the
        // paragraph just ended; the break belongs before the next one.
        m_pageBreakNext = true;
        return;
    }
    if (w == "chftn") {
        insertFootnoteMark();
        return;
    }
    if (w == "titlepg" || w == "facingp") {
        // They choose which of the kept headers and footers apply.
        m_headersFooters.prepend("\\" + w + ' ');
        return;
    }
    // Characters that have words of their own. \nestcell becomes a tab, so that the cells of an
    // inner table stay apart.
    static const std::pair<const char *, char16_t> specials[] = {
        {"rquote", u'\u2019'},    {"lquote", u'\u2018'},  {"ldblquote", u'\u201C'},
        {"rdblquote", u'\u201D'}, {"emdash", u'\u2014'},  {"endash", u'\u2013'},
        {"bullet", u'\u2022'},    {"emspace", u'\u2003'}, {"enspace", u'\u2002'},
        {"qmspace", u'\u2005'},   {"zwj", u'\u200D'},     {"zwnj", u'\u200C'},
        {"ltrmark", u'\u200E'},   {"rtlmark", u'\u200F'}, {"nestcell", u'\t'},
    };
    for (const auto &[name, c] : specials) {
        if (w == name) {
            appendChar(QChar(c));
            return;
        }
    }
    if (w == "uc") {
        state().unicodeSkip = std::clamp(t.param, 0, 16);
        return;
    }
    if (w == "deff") {
        // Only the number is kept, as the font table may not have been read yet; fontEntry looks
        // it up when a run needs it.
        m_defaultFont = t.param;
        return;
    }
    if (w == "ansicpg") {
        m_ansiCodepage = t.param;
        return;
    }
    // These and \ansicpg set the same value, so the later one in the input decides.
    if (w == "mac" || w == "pc" || w == "pca") {
        m_ansiCodepage = w == "mac" ? 10000 : w == "pc" ? 437 : 850;
        return;
    }
    if (w == "paperw" || w == "paperh" || w == "margl" || w == "margt" || w == "margr" ||
        w == "margb") {
        int *target = w == "paperw"   ? &m_page.paperWidth
                      : w == "paperh" ? &m_page.paperHeight
                      : w == "margl"  ? &m_page.marginLeft
                      : w == "margt"  ? &m_page.marginTop
                      : w == "margr"  ? &m_page.marginRight
                                      : &m_page.marginBottom;
        *target = std::max(0, t.param);
        return;
    }
    // Each handler returns false for a word that is not its own, and the next one tries. A word
    // that none of them knows is ignored.
    if (handleCharWord(w, t.hasParam, t.param))
        return;
    if (handleParaWord(w, t.hasParam, t.param))
        return;
    handleTableWord(w, t.param);
}

bool RtfReader::handleCharWord(const QByteArray &w, bool hasParam, int param)
{
    CharState &c = state().chars;
    // \b and \b1 switch on, \b0 switches off.
    const bool on = !hasParam || param != 0;
    if (w == "plain") {
        c = CharState();
        // \plain names the default font by number, where a fresh state has -1: text after it is
        // therefore decoded by that font's charset and not by the document's code page.
        c.font = m_defaultFont;
    } else if (w == "b") {
        c.bold = on;
    } else if (w == "i") {
        c.italic = on;
    } else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" ||
               w == "ulwave" || w == "ulth" || w == "uldashd" || w == "uldashdd" ||
               w == "ulhwave" || w == "ululdbwave") {
        // Every style of underline becomes the plain one.
        c.underline = on;
    } else if (w == "ulnone") {
        c.underline = false;
    } else if (w == "strike" || w == "striked") {
        c.strike = on;
    } else if (w == "v") {
        c.hidden = on;
    } else if (w == "caps") {
        c.caps = on ? QFont::AllUppercase : QFont::MixedCase;
    } else if (w == "scaps") {
        c.caps = on ? QFont::SmallCaps : QFont::MixedCase;
    } else if (w == "super") {
        c.vertical = on ? 1 : 0;
    } else if (w == "sub") {
        c.vertical = on ? -1 : 0;
    } else if (w == "nosupersub") {
        c.vertical = 0;
    } else if (w == "up") {
        c.vertical = param > 0 || !hasParam ? 1 : 0;
    } else if (w == "dn") {
        c.vertical = param > 0 || !hasParam ? -1 : 0;
    } else if (w == "fs") {
        // Half points: \fs20 is 10 pt. No size, or one of 0 or less, gives the usual 12 pt, and
        // the largest is 1638 pt.
        c.halfPoints = hasParam && param > 0 ? std::min(param, 3276) : 24;
    } else if (w == "f") {
        c.font = param;
    } else if (w == "cf") {
        c.color = param;
    } else if (w == "highlight" || w == "cb" || w == "chcbpat") {
        // The three words share one field, so the last one read wins.
        c.background = param;
    } else {
        return false;
    }
    return true;
}

bool RtfReader::handleParaWord(const QByteArray &w, bool hasParam, int param)
{
    ParaState &p = state().para;
    if (w == "pard") {
        p = ParaState();
    } else if (w == "ql") {
        p.alignment = 0;
    } else if (w == "qr") {
        p.alignment = 1;
    } else if (w == "qc") {
        p.alignment = 2;
    } else if (w == "qj" || w == "qd") {
        p.alignment = 3;
    } else if (w == "li" || w == "lin") {
        p.left = param;
    } else if (w == "ri" || w == "rin") {
        p.right = param;
    } else if (w == "fi") {
        p.first = param;
    } else if (w == "sb") {
        p.before = param;
    } else if (w == "sa") {
        p.after = param;
    } else if (w == "sl") {
        p.lineSpacing = param;
    } else if (w == "slmult") {
        p.lineMultiple = !hasParam || param != 0;
    } else if (w == "tx" || w == "tb") {
        // Past 64 tab stops further ones are ignored, which bounds what each opening brace has to
        // copy.
        if (p.tabs.size() < 64)
            p.tabs.push_back(param);
    } else if (w == "pagebb") {
        p.pageBreakBefore = true;
    } else if (w == "intbl") {
        p.inTable = true;
    } else {
        return false;
    }
    return true;
}

// Words between \trowd and \row describe the row. Shading and borders gather in m_cellDef until
// \cellx gives the right edge and closes that cell's definition.
bool RtfReader::handleTableWord(const QByteArray &w, int param)
{
    if (w == "trowd") {
        // The definition lasts until the next \trowd, so a row without one of its own repeats the
        // one before it.
        m_rowDef.clear();
        m_cellDef = CellDef();
        m_side = Side::None;
        m_rowLeft = 0;
        m_rowAlignment = Qt::AlignLeft;
    } else if (w == "trleft") {
        m_rowLeft = std::clamp(param, -31680, 31680);
    } else if (w == "trql" || w == "trqr" || w == "trqc") {
        m_rowAlignment = w == "trqr"   ? Qt::AlignRight
                         : w == "trqc" ? Qt::AlignHCenter
                                       : Qt::AlignLeft;
    } else if (w == "trgaph") {
        m_rowGap = std::clamp(param, 0, 1440);
    } else if (w == "cellx") {
        m_cellDef.rightEdge = param;
        // Cells past the limit lose their definition, but their text is still read.
        if (int(m_rowDef.size()) < MaxColumns)
            m_rowDef.push_back(m_cellDef);
        m_cellDef = CellDef();
        m_side = Side::None;
    } else if (w == "clbrdrt") {
        m_side = Side::Top;
    } else if (w == "clbrdrl") {
        m_side = Side::Left;
    } else if (w == "clbrdrb") {
        m_side = Side::Bottom;
    } else if (w == "clbrdrr") {
        m_side = Side::Right;
    } else if (w == "brdrw" || w == "brdrs" || w == "brdrth" || w == "brdrdb" || w == "brdrsh" ||
               w == "brdrdot" || w == "brdrdash" || w == "brdrnone" || w == "brdrnil") {
        // No side of the cell has been named since the last \cellx or \trowd, so the border is not
        // the cell's. The word still counts as known.
        if (m_side == Side::None)
            return true;
        // Side::Top is 1 and its width stands at index 0.
        int &width = m_cellDef.borders[int(m_side) - 1];
        if (w == "brdrw")
            width = std::clamp(param, 0, 1440);
        else if (w == "brdrnone" || w == "brdrnil")
            width = 0;
        else if (width == 0)
            width = 15; // a single line until \brdrw says how thick
    } else if (w == "clcbpat") {
        m_cellDef.shading = param;
    } else if (w == "clshdng") {
        m_cellDef.shadingPercent = std::clamp(param, 0, 10000);
    } else if (w == "cell") {
        endCell();
    } else if (w == "row") {
        endRow();
    } else {
        return false;
    }
    return true;
}

void RtfReader::handleSymbol(char symbol)
{
    const Destination d = state().destination;
    // An escaped brace or backslash is part of the font's name.
    if (d == Destination::FontTable && (symbol == '\\' || symbol == '{' || symbol == '}')) {
        m_fontName.append(symbol);
        return;
    }
    // The instruction has a backslash syntax of its own, written doubled in RTF: the two
    // backslashes before an l arrive here as one symbol, and hyperlinkTarget then finds \l.
    if (d == Destination::FieldInstruction) {
        m_instruction.append(QLatin1Char(symbol));
        return;
    }
    if (d != Destination::Text)
        return;
    if (consumeSkip())
        return;
    // Each character below flushes the bytes first; they were read before it and would otherwise
    // end up behind it.
    switch (symbol) {
    case '\\':
    case '{':
    case '}':
        flushBytes();
        appendChar(QChar::fromLatin1(symbol));
        break;
    case '~':
        flushBytes();
        appendChar(QChar(u'\u00A0'));
        break;
    case '-':
        flushBytes();
        appendChar(QChar(u'\u00AD'));
        break;
    case '_':
        flushBytes();
        appendChar(QChar(u'\u2011'));
        break;
    case '\t':
        flushBytes();
        appendChar(u'\t');
        break;
    // A backslash before a line end means \par. Of a carriage return and line feed only the first
    // gets here, as the lexer passes over the second, so the pair ends one paragraph.
    case '\r':
    case '\n':
        flushBytes();
        endParagraph();
        break;
    default:
        break;
    }
}

void RtfReader::handleText(const char *data, int size)
{
    int start = 0;
    // Each raw byte counts as one fallback character. What this token cannot cover stays in m_skip
    // for the next.
    while (m_skip > 0 && start < size) {
        --m_skip;
        ++start;
    }
    const char *p = data + start;
    const int n = size - start;
    // Plain ASCII is added in one go, as most code pages share it. Not while a lead byte waits,
    // though: the first byte here may be the second half of that character.
    bool ascii = !m_leadBytePending;
    for (int i = 0; i < n && ascii; ++i)
        ascii = uint8_t(p[i]) < 0x80 && uint8_t(p[i]) >= 0x20;
    if (ascii) {
        flushBytes();
        appendText(QString::fromLatin1(p, n));
        return;
    }
    const bool doubleByte = isDoubleByteCodepage(codepageOf(currentFont()));
    for (int i = 0; i < n;) {
        const auto c = uint8_t(p[i]);
        // A double-byte character may end in a plain ASCII byte: "\'83e".
        if (m_leadBytePending && c >= 0x40 && c != 0x7F) {
            appendByte(char(c));
            ++i;
            continue;
        }
        if (c >= 0x80) {
            // The whole run of high bytes is judged at once: C3 A9 is well-formed UTF-8 and gives
            // one character, while a lone E9 is not and goes to the code page. Double-byte pages
            // leave the test out, because their pairs can look like UTF-8 as well.
            int j = i;
            while (j < n && uint8_t(p[j]) >= 0x80)
                ++j;
            // Raw bytes are the text's code page, unless they are UTF-8
            // (values inserted into templates without escaping).
            if (!doubleByte && isUtf8(p + i, j - i)) {
                flushBytes();
                appendText(QString::fromUtf8(p + i, j - i));
            } else {
                for (int k = i; k < j; ++k)
                    appendByte(p[k]);
            }
            i = j;
            continue;
        }
        flushBytes();
        appendChar(QChar::fromLatin1(char(c)));
        ++i;
    }
}

// Turns hex digits into bytes and passes over everything else. A picture may arrive in many
// tokens, so the digits 8 and 9 give the byte 137 even when a line ends between them.
void RtfReader::handlePictureText(const char *data, int size)
{
    for (int i = 0; i < size; ++i) {
        const char c = data[i];
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            continue;
        if (m_hexHigh < 0) {
            m_hexHigh = v;
        } else {
            m_picture.data.append(char(m_hexHigh * 16 + v));
            m_hexHigh = -1;
        }
    }
}

void RtfReader::handleFontTableText(const char *data, int size)
{
    for (int i = 0; i < size; ++i) {
        if (data[i] == ';')
            finishFontName();
        else
            m_fontName.append(data[i]);
    }
}

// A font's name ends at its ";", at the next font, or with its group (the
// font tables that TextEdit writes have no group per font).
void RtfReader::finishFontName()
{
    if (m_fontNumber >= 0 && !m_fontName.isEmpty()) {
        FontEntry &font = m_fonts[m_fontNumber];
        // A symbol font's name is plain ASCII, not in its own glyph order.
        FontEntry named = font;
        if (named.charset == 2)
            named.charset = -1;
        // Decoded only when the name is complete, because \fcharset and \cpg decide how. A second
        // call, at the semicolon and again at the group's end, finds no name and changes nothing.
        font.name = decodeBytes(m_fontName, &named).trimmed();
    }
    m_fontName.clear();
}

// Uses up one fallback character when some are left; on true the caller must drop what it was
// about to add.
bool RtfReader::consumeSkip()
{
    if (m_skip <= 0)
        return false;
    --m_skip;
    return true;
}

const FontEntry *RtfReader::fontEntry(int index) const
{
    // A run without \f, or with a font the table lacks, is in the default font.
    auto it = m_fonts.find(index);
    if (it == m_fonts.end())
        it = m_fonts.find(m_defaultFont);
    // Null when the default font is missing too. The pointer goes into the map and stays good
    // while entries are added.
    return it == m_fonts.end() ? nullptr : &it->second;
}

// The font whose code page decodes the current bytes. A run that names no
// font has the default font's family but, as LibreOffice reads it, the
// document's code page.
const FontEntry *RtfReader::currentFont() const
{
    const int font = m_stack.empty() ? -1 : m_stack.back().chars.font;
    return font < 0 ? nullptr : fontEntry(font);
}

// A byte is in the code page of its font's charset; only a font without
// one, or with the "default" charset, follows the document's \ansicpg.
int RtfReader::codepageOf(const FontEntry *font) const
{
    // \cpg beats \fcharset, and the document's own code page serves where the text names no font.
    if (!font)
        return m_ansiCodepage;
    if (font->codepage)
        return font->codepage;
    return charsetCodepage(font->charset, m_ansiCodepage);
}

QString RtfReader::decodeBytes(const QByteArray &bytes, const FontEntry *font) const
{
    // Symbol charsets have a glyph order of their own, so each byte is looked up in a table.
    // Wingdings is told by its name, since the charset is the same.
    if (font && font->charset == 2) {
        const bool wingdings = font->name.contains(QLatin1String("Wingdings"), Qt::CaseInsensitive);
        QString text;
        for (char b : bytes)
            text.append(
                QChar(wingdings ? wingdingsToUnicode(uint8_t(b)) : symbolToUnicode(uint8_t(b))));
        return text;
    }
    QString text;
    // No name means Windows-1252 or an unknown page. Those, a decoder that is not available and an
    // empty result all end in the Windows-1252 fallback below.
    if (const char *name = codepageName(codepageOf(font))) {
        QStringDecoder decoder(name);
        if (decoder.isValid())
            text = decoder.decode(bytes);
    }
    if (text.isEmpty())
        text = decodeCp1252(bytes.constData(), int(bytes.size()));
    // Bytes the code page cannot decode are dropped rather than shown as
    // replacement characters.
    text.remove(QChar::ReplacementCharacter);
    return text;
}

void RtfReader::appendByte(char byte)
{
    // The byte after a lead byte completes the pair and is not tested itself: its value may be
    // that of a lead byte too, and the pairs would then slip by one.
    if (m_leadBytePending)
        m_leadBytePending = false;
    else
        m_leadBytePending = isLeadByte(codepageOf(currentFont()), uint8_t(byte));
    m_bytes.append(byte);
}

// Decodes the waiting bytes with the font in force now, so it has to run before a word, brace or
// character changes the font or adds text. It also gives up on a pair that is still missing its
// second byte.
void RtfReader::flushBytes()
{
    m_leadBytePending = false;
    if (m_bytes.isEmpty())
        return;
    const QByteArray bytes = std::exchange(m_bytes, QByteArray());
    appendText(decodeBytes(bytes, currentFont()));
}

void RtfReader::appendChar(QChar c)
{
    if (isDroppedControl(c.unicode()))
        return;
    // A change of format closes the run only when a character really follows, so format words with
    // no text between them insert nothing.
    if (!m_text.isEmpty() && !(m_textState == state().chars))
        flushText();
    if (m_text.isEmpty())
        m_textState = state().chars;
    m_text.append(c);
}

void RtfReader::appendText(QString text)
{
    // The same filter as in appendChar, applied before the state is looked at, so that text made
    // only of controls starts no run.
    text.removeIf([](QChar c) { return isDroppedControl(c.unicode()); });
    if (text.isEmpty())
        return;
    if (!m_text.isEmpty() && !(m_textState == state().chars))
        flushText();
    if (m_text.isEmpty())
        m_textState = state().chars;
    m_text.append(text);
}

// Puts the gathered run into the document. It leaves m_bytes alone, so callers that may have bytes
// waiting need flushBytes before it.
void RtfReader::flushText()
{
    if (m_text.isEmpty())
        return;
    // May start a block, a row or a cell, or leave the table, so it has to come before the
    // insertion.
    prepareContent();
    m_hasHiddenText = m_hasHiddenText || m_textState.hidden;
    // Hidden text stands in the document as a single object character whose format is built from
    // the text, so it takes one position however long it is.
    if (m_textState.hidden)
        m_cursor.insertText(QString(QChar::ObjectReplacementCharacter),
                            hiddenTextFormat(charFormat(m_textState), m_text));
    else
        m_cursor.insertText(m_text, charFormat(m_textState));
    m_text.clear();
    m_blockTouched = true;
}

QStringList RtfReader::fontTable() const
{
    QStringList table;
    // Each line begins with its number, since the map has no set order; the name comes last
    // because it may hold blanks.
    for (const auto &[number, font] : m_fonts)
        table.append(QStringLiteral("%1 %2 %3").arg(number).arg(font.charset).arg(font.name));
    return table;
}

QVariantList RtfReader::colorTable() const
{
    QVariantList table;
    // Index 0 is never a colour for the reader, so the list starts with entry 1: element n is
    // colour n + 1.
    for (size_t i = 1; i < m_colors.size(); ++i)
        table.append(m_colors[i]);
    return table;
}

// \chftn: the footnote's number, counted through the document.
void RtfReader::insertFootnoteMark()
{
    flushText();
    prepareContent();
    // Taken after prepareContent, which may have moved the cursor into a new block or cell.
    m_markStart = m_cursor.position();
    QTextCharFormat format = charFormat(state().chars);
    format.setProperty(FootnoteAutoMark, true);
    m_cursor.insertText(QString::number(++m_footnotes), format);
    m_markEnd = m_cursor.position();
    m_blockTouched = true;
}

// The footnote goes onto the \chftn mark just before it; as LibreOffice
// reads it, a footnote without one is numbered where it stands.
void RtfReader::attachFootnote(const QByteArray &footnote)
{
    flushText();
    // The last mark serves only if the cursor still stands right behind it: text in between moves
    // the cursor, and a pending block means that the mark is in the paragraph before.
    if (m_pendingBlock || m_cursor.position() != m_markEnd || m_markEnd <= m_markStart) {
        // The new mark borrows the current format, made superscript for as long as the insertion
        // takes.
        const int vertical = std::exchange(state().chars.vertical, 1);
        insertFootnoteMark();
        state().chars.vertical = vertical;
    }
    QTextCursor mark(m_cursor.document());
    mark.setPosition(m_markStart);
    mark.setPosition(m_markEnd, QTextCursor::KeepAnchor);
    // Holds nothing but the footnote, so that merging leaves the font and size of the mark as they
    // are.
    QTextCharFormat format;
    format.setProperty(FootnoteRtf, footnote);
    mark.mergeCharFormat(format);
    m_keptFootnotes = true;
    // Forgets the mark, so that a second footnote at the same place gets one of its own and does
    // not replace the first.
    m_markStart = m_markEnd = -1;
}

// Brings the cursor to where the next content belongs. The table comes first, because starting a
// row and leaving a table both cancel the pending block: the cell or the block behind the table
// already gives an empty paragraph to write in.
void RtfReader::prepareContent()
{
    const bool inTable = state().para.inTable;
    if (inTable && !m_inCell)
        startRow();
    else if (!inTable && m_table)
        leaveTable();
    if (m_inCell)
        ensureColumn();
    if (m_pendingBlock) {
        m_cursor.insertBlock();
        m_pendingBlock = false;
    }
}

// Gives the current block its format and only notes that another has to follow. In a\par\par b the
// first \par formats a, the second turns the note into an empty block, and b then opens the third.
void RtfReader::endParagraph()
{
    flushText();
    prepareContent();
    applyBlockFormat();
    // An empty paragraph is as high as its mark's font, as word processors
    // lay it out.
    if (m_cursor.block().length() <= 1 && !m_stack.empty())
        m_cursor.setBlockCharFormat(charFormat(state().chars));
    m_pendingBlock = true;
    // The block has its format now, so the end of the input need not set it again.
    m_blockTouched = false;
}

// Replaces the whole format of the cursor's block. It runs at the end of a paragraph, since the
// paragraph words that count are those in force at its mark.
void RtfReader::applyBlockFormat()
{
    const ParaState &para = m_stack.empty() ? m_finalPara : state().para;
    QTextBlockFormat format = blockFormat(para);
    if (m_pageBreakNext) {
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        // Used up by the first block that is formatted after \page.
        m_pageBreakNext = false;
    }
    m_cursor.setBlockFormat(format);
}

QTextCharFormat RtfReader::charFormat(const CharState &c) const
{
    QTextCharFormat f;
    // Symbol fonts were turned into Unicode above: their own family would
    // only map the characters back to the wrong glyphs.
    // A run in the document's own default family names none, so that it
    // keeps following the document's default as it did when written.
    const FontEntry *font = fontEntry(c.font);
    if (font && !font->name.isEmpty() && font->charset != 2 &&
        font->name != m_cursor.document()->defaultFont().family())
        f.setFontFamilies({font->name});
    // 24 half points are 12 points.
    f.setFontPointSize(c.halfPoints / 2.0);
    f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(c.italic);
    f.setFontUnderline(c.underline);
    f.setFontStrikeOut(c.strike);
    if (c.caps != QFont::MixedCase)
        f.setFontCapitalization(c.caps);
    f.setVerticalAlignment(c.vertical > 0   ? QTextCharFormat::AlignSuperScript
                           : c.vertical < 0 ? QTextCharFormat::AlignSubScript
                                            : QTextCharFormat::AlignNormal);
    if (!c.href.isEmpty()) {
        f.setAnchor(true);
        f.setAnchorHref(c.href);
    }
    const QColor fore = tableColor(c.color);
    // An invalid colour sets nothing, so the text keeps following the document's own colour.
    if (fore.isValid())
        f.setForeground(fore);
    const QColor back = tableColor(c.background);
    if (back.isValid())
        f.setBackground(back);
    return f;
}

QColor RtfReader::tableColor(int index) const
{
    // Index 0 and numbers the table lacks give an invalid colour, which callers read as none.
    if (index <= 0 || index >= int(m_colors.size()))
        return {};
    return m_colors[size_t(index)];
}

QTextBlockFormat RtfReader::blockFormat(const ParaState &p) const
{
    const QTextDocument *doc = m_cursor.document();
    QTextBlockFormat f;
    // In the order of ParaState::alignment, which is the index.
    static const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter,
                                               Qt::AlignJustify};
    f.setAlignment(alignments[p.alignment]);
    f.setLeftMargin(twipsToUnits(doc, p.left));
    f.setRightMargin(twipsToUnits(doc, p.right));
    f.setTextIndent(twipsToUnits(doc, p.first));
    f.setTopMargin(twipsToUnits(doc, p.before));
    f.setBottomMargin(twipsToUnits(doc, p.after));
    if (p.lineSpacing != 0) {
        // 360 becomes 150 per cent. The limits keep an extreme value from collapsing or blowing up
        // the lines.
        if (p.lineMultiple)
            f.setLineHeight(std::clamp(p.lineSpacing * 100.0 / 240.0, 10.0, 1000.0),
                            QTextBlockFormat::ProportionalHeight);
        else if (p.lineSpacing > 0)
            f.setLineHeight(twipsToUnits(doc, p.lineSpacing), QTextBlockFormat::MinimumHeight);
        else
            f.setLineHeight(twipsToUnits(doc, -double(p.lineSpacing)),
                            QTextBlockFormat::FixedHeight);
    }
    // A hanging indent is a tab stop too, as Word treats it: the tab after
    // a bullet or a number goes to the paragraph's indent.
    std::vector<int> stops = p.tabs;
    if (stops.empty() && p.first < 0 && p.left > 0)
        stops.push_back(p.left);
    if (!stops.empty()) {
        QList<QTextOption::Tab> tabs;
        for (int tab : stops)
            tabs.append(QTextOption::Tab(twipsToUnits(doc, tab), QTextOption::LeftTab));
        f.setTabPositions(tabs);
    }
    if (p.pageBreakBefore)
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    return f;
}

// Opens a row for the content that follows: the first one creates the table, later ones move down
// and add rows or columns where they run out. The cursor ends up in the first cell.
void RtfReader::startRow()
{
    // Table text that comes without any \cellx still gets one column.
    const int columns = std::max(1, int(m_rowDef.size()));
    if (!m_table) {
        QTextTableFormat format;
        format.setBorderCollapse(true);
        format.setBorder(0);
        format.setCellSpacing(0);
        format.setCellPadding(twipsToUnits(m_cursor.document(), m_rowGap > 0 ? m_rowGap : 108));
        format.setAlignment(m_rowAlignment);
        format.setLeftMargin(twipsToUnits(m_cursor.document(), m_rowLeft));
        // The paragraph that the table follows is already complete.
        m_pendingBlock = false;
        m_table = m_cursor.insertTable(1, columns, format);
        m_row = 0;
    } else {
        // Qt rebuilds a table's cell grid after each change of its rows,
        // so rows are added in growing batches and the spare ones removed
        // when the table ends: one row at a time made reading quadratic.
        ++m_row;
        // The row count doubles, from 1 to 2, 4, 8 and so on, by at most 4096 rows at a time.
        // m_row tells how many are really used.
        if (m_row >= m_table->rows())
            m_table->appendRows(std::min(m_table->rows(), 4096));
        // The table only grows here; endRow deals with rows that have fewer cells.
        if (columns > m_table->columns())
            appendColumns(columns - m_table->columns());
    }
    m_column = 0;
    m_inCell = true;
    m_cursor = m_table->cellAt(m_row, 0).firstCursorPosition();
    m_pendingBlock = false;
}

// Formats the last paragraph of the cell and moves on to the next cell, if the table has one.
void RtfReader::endCell()
{
    flushText();
    if (!m_inCell) {
        // A \cell without \intbl still makes a table. The flag is set so that the text after it is
        // not taken for text behind the table.
        state().para.inTable = true;
        startRow();
    }
    ensureColumn();
    // A \par just before \cell leaves an empty last paragraph in the cell.
    if (m_pendingBlock) {
        m_cursor.insertBlock();
        m_pendingBlock = false;
    }
    applyBlockFormat();
    // Past Word's limit of columns further cells go into the last one.
    if (m_column < MaxColumns - 1)
        ++m_column;
    // At the last column the cursor stays where it is. Widening is left to ensureColumn, when more
    // content or another \cell comes; done here, the final \cell of every row would add a column.
    if (m_column < m_table->columns())
        m_cursor = m_table->cellAt(m_row, m_column).firstCursorPosition();
    m_blockTouched = false;
}

void RtfReader::ensureColumn()
{
    // A row with more cells than its definition widens the table.
    if (m_column < m_table->columns())
        return;
    appendColumns(m_column - m_table->columns() + 1);
    // The cursor was still in the cell before, as endCell had no further one to go to.
    m_cursor = m_table->cellAt(m_row, m_column).firstCursorPosition();
    m_pendingBlock = false;
}

// Spreads, borders, shades and measures the row once all its cells have been read. The table stays
// open, because the next content may be another row.
void RtfReader::endRow()
{
    flushText();
    // A \row with no row open has nothing to finish.
    if (!m_table || !m_inCell)
        return;
    const QTextDocument *doc = m_cursor.document();
    // m_column has moved on at each \cell, so it now counts the filled ones. With 2 filled in a
    // table of 4 columns, the merge below starts at column 1 and takes in 3.
    const int used = std::max(1, m_column);
    // Cells that the row has in excess of its \cell marks stay empty; a
    // row with fewer cells than the table spreads its last one.
    if (used < m_table->columns() && int(m_rowDef.size()) <= used)
        m_table->mergeCells(m_row, used - 1, 1, m_table->columns() - used + 1);
    // Widths are worked out from one edge to the next, beginning where the row begins.
    int left = m_rowLeft;
    QList<QTextLength> widths = m_table->format().columnWidthConstraints();
    // The widths come from the first row that defines the most columns.
    const bool setWidths = std::min(int(m_rowDef.size()), m_table->columns()) > widths.size();
    for (int i = 0; i < int(m_rowDef.size()) && i < m_table->columns(); ++i) {
        const CellDef &def = m_rowDef[size_t(i)];
        QTextTableCell cell = m_table->cellAt(m_row, i);
        QTextTableCellFormat format = cell.format().toTableCellFormat();
        const qreal widths4[] = {
            twipsToUnits(doc, def.borders[0]), twipsToUnits(doc, def.borders[1]),
            twipsToUnits(doc, def.borders[2]), twipsToUnits(doc, def.borders[3])};
        format.setTopBorder(widths4[0]);
        format.setLeftBorder(widths4[1]);
        format.setBottomBorder(widths4[2]);
        format.setRightBorder(widths4[3]);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderBrush(Qt::black);
        // A colour wins over a percentage, which is used only where there is no valid colour.
        QColor shade = tableColor(def.shading);
        if (!shade.isValid() && def.shadingPercent > 0) {
            // 2500 is 25 per cent: 255 - 63 gives a grey of 192.
            const int grey = 255 - 255 * def.shadingPercent / 10000;
            shade = QColor(grey, grey, grey);
        }
        if (shade.isValid())
            format.setBackground(shade);
        cell.setFormat(format);
        if (setWidths) {
            // The list of an earlier row with fewer columns is replaced as a whole, not extended.
            if (i == 0)
                widths.clear();
            widths.append(QTextLength(
                QTextLength::FixedLength,
                twipsToUnits(doc, std::max(minimumColumnTwips(), def.rightEdge - left))));
        }
        // An edge to the left of the one before gives the least width and does not move the start
        // of the next cell back.
        left = std::max(left, def.rightEdge);
    }
    if (setWidths) {
        QTextTableFormat tableFormat = m_table->format();
        tableFormat.setColumnWidthConstraints(widths);
        m_table->setFormat(tableFormat);
    }
    m_inCell = false;
    // A mark left over from the row must not start a block in front of the next one.
    m_pendingBlock = false;
    m_blockTouched = false;
}

// Qt copies a table's last width for each column it adds from a reference
// into the list it grows, which reads freed memory: the widths are taken
// off the table while it grows and given back with the new ones.
void RtfReader::appendColumns(int count)
{
    // Works on a copy, which changes the table only once setFormat is called; the cleared widths
    // must therefore be set before the columns are added.
    QTextTableFormat format = m_table->format();
    QList<QTextLength> widths = format.columnWidthConstraints();
    if (!widths.isEmpty()) {
        format.clearColumnWidthConstraints();
        m_table->setFormat(format);
    }
    m_table->appendColumns(count);
    if (widths.isEmpty())
        return;
    // New columns are as wide as the last one was.
    const QTextLength last = widths.back();
    while (widths.size() < m_table->columns())
        widths.append(last);
    // Read again, because the copy taken before still has the old number of columns.
    format = m_table->format();
    format.setColumnWidthConstraints(widths);
    m_table->setFormat(format);
}

// A column must keep room for a character besides its padding, however
// its edges are given: else Qt squeezes its text into nothing.
int RtfReader::minimumColumnTwips() const
{
    // Without a gap of its own, a row gives 2 * 108 + 120 = 336 twips. The 108 must match the
    // padding that startRow uses.
    return 2 * (m_rowGap > 0 ? m_rowGap : 108) + 120;
}

// Ends the table and puts the cursor into the block behind it. It needs an open table, which its
// callers check.
void RtfReader::leaveTable()
{
    // Rows were added in batches, so those below the last one used are empty and have to go.
    const int used = m_row + 1;
    if (used < m_table->rows())
        m_table->removeRows(used, m_table->rows() - used);
    // Cells beyond every row's definition get a width too, or Qt leaves
    // them whatever the defined ones leave over.
    QTextTableFormat format = m_table->format();
    QList<QTextLength> widths = format.columnWidthConstraints();
    if (!widths.isEmpty() && widths.size() < m_table->columns()) {
        const QTextLength last = widths.back();
        while (widths.size() < m_table->columns())
            widths.append(last);
        format.setColumnWidthConstraints(widths);
        m_table->setFormat(format);
    }
    // One past the table's last position is the start of the block that follows it.
    m_cursor.setPosition(m_table->lastPosition() + 1);
    m_table = nullptr;
    m_inCell = false;
    // That block serves as the next paragraph, so a pending mark must not add another.
    m_pendingBlock = false;
}

// Runs when the \pict group closes, while its paragraph state still tells whether the picture
// stands in a table.
void RtfReader::insertPicture()
{
    if (m_picture.data.isEmpty())
        return;
    flushText();
    prepareContent();
    QTextDocument *doc = m_cursor.document();
    const QSizeF twips = pictureSizeTwips(m_picture);
    QTextImageFormat format;
    // The resource is only registered here and drawn later; the properties below carry the
    // original bytes and sizes for writing back.
    format.setName(addPictureResource(doc, m_picture, twips));
    format.setWidth(twipsToUnits(doc, twips.width()));
    format.setHeight(twipsToUnits(doc, twips.height()));
    format.setProperty(PictureData, m_picture.data);
    format.setProperty(PictureKind, m_picture.kind);
    format.setProperty(PictureKindParam, m_picture.kindParam);
    format.setProperty(PictureWidth, m_picture.picw);
    format.setProperty(PictureHeight, m_picture.pich);
    m_cursor.insertImage(format);
    m_blockTouched = true;
    // Lets go of the data, which the image's format now holds.
    m_picture = RtfPicture();
}

// The fallback for input without an RTF header: its text goes in with the format the cursor has.
void insertPlainText(QTextCursor &cursor, const QByteArray &bytes)
{
    // The UTF-8 test fails on plain ASCII, which Windows-1252 decodes to the same characters.
    QString text = isUtf8(bytes.constData(), int(bytes.size()))
                       ? QString::fromUtf8(bytes)
                       : decodeCp1252(bytes.constData(), int(bytes.size()));
    // Pairs have to go first; replacing single carriage returns first would make two line ends of
    // each pair.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    cursor.insertText(text);
}

// The part that reading and inserting share. It adds at the cursor and clears nothing, so document
// properties that are already set are kept.
RtfReadResult readInto(QTextCursor &cursor, const QByteArray &rtf)
{
    RtfReadResult result;
    if (!looksLikeRtf(rtf)) {
        insertPlainText(cursor, rtf);
        return result;
    }
    result.wasRtf = true;
    RtfReader reader(cursor, rtf);
    result.page = reader.run();
    // A layout is not created here: a document laid out while it is being
    // filled is laid out again at every insertion, and a layout loads the
    // fonts, which reading alone has no need of.
    QTextDocument *doc = cursor.document();
    // The layout is looked for among the document's children, because documentLayout() would
    // create one.
    if (reader.hasHiddenText() &&
        doc->findChild<QAbstractTextDocumentLayout *>(QString(), Qt::FindDirectChildrenOnly))
        layOutHiddenText(doc);
    // An RTF inserted into a document with headers of its own leaves them.
    if (!reader.headersFooters().isEmpty() && !doc->property(HeadersFootersProperty).isValid())
        doc->setProperty(HeadersFootersProperty, reader.headersFooters());
    if (reader.keepsGroups() && !doc->property(RtfFontTableProperty).isValid()) {
        doc->setProperty(RtfFontTableProperty, reader.fontTable());
        doc->setProperty(RtfColorTableProperty, reader.colorTable());
    }
    return result;
}

} // namespace

// The header must be the very first bytes; a blank or a byte order mark before it makes the input
// plain text.
bool looksLikeRtf(const QByteArray &bytes)
{
    return bytes.startsWith("{\\rtf");
}

// Replaces the whole document. Its text, pictures and kept properties all go before the reading
// starts: readInto leaves properties that are set alone, so old ones would outlast their document.
RtfReadResult readRtf(QTextDocument *document, const QByteArray &rtf)
{
    const bool undo = document->isUndoRedoEnabled();
    // With undo off, no step is recorded for the many insertions; switching it off also drops the
    // earlier history.
    document->setUndoRedoEnabled(false);
    document->clear();
    clearPictureResources(document);
    for (const char *kept : {HeadersFootersProperty, RtfFontTableProperty, RtfColorTableProperty})
        document->setProperty(kept, QVariant());
    QTextCursor cursor(document);
    const RtfReadResult result = readInto(cursor, rtf);
    document->setUndoRedoEnabled(undo);
    // Filling the document has marked it as changed, though its content is just what was read.
    document->setModified(false);
    return result;
}

RtfReadResult insertRtf(QTextCursor &cursor, const QByteArray &rtf)
{
    // One edit block makes the removal of the selection and all insertions a single undo step. It
    // must be closed again by endEditBlock on every way out.
    cursor.beginEditBlock();
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    const RtfReadResult result = readInto(cursor, rtf);
    cursor.endEditBlock();
    return result;
}

} // namespace richtext

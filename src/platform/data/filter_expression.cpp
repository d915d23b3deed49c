/*
 * Turns a filter text such as CITY = 'Ro*' AND NOT CLOSED into a tree of nodes once, then tests
 * that tree against the cells of a row. The constructor runs the parser, which resolves field
 * names to storage indexes and converts constants to the type of the field beside them, so that
 * matches() does no parsing or lookup. The nodes belong to the expression's list and point to each
 * other without owning. A text that cannot be parsed raises EDatabaseError from the constructor.
 */
#include "platform/data/filter_expression.h"

#include "base/database_error.h"
#include "platform/data/dataset.h"
#include "platform/data/value_convert.h"

namespace
{

enum class Op { Or, And, Not, Compare, IsNull, NotNull, BoolField, Const };
enum class Cmp { Eq, Ne, Lt, Gt, Le, Ge };

// One side of a comparison. storage counts only when isField is set; otherwise constant holds the
// value, and a constant left null is the keyword NULL.
struct Operand {
    bool isField = false;
    int storage = -1;
    TFieldType type = ftUnknown;
    FieldValue constant;
    bool constIsText = false;
    bool partial = false; // text constant ending in '*'
};

} // namespace

// Which members count depends on op: a and b for Or and And, a alone for Not, left and right with
// cmp for Compare, left alone for IsNull, NotNull and BoolField, constant for Const.
struct FilterExpression::Node {
    Op op;
    const Node *a = nullptr;
    const Node *b = nullptr;
    Cmp cmp = Cmp::Eq;
    Operand left, right;
    bool constant = false;
};

namespace
{

struct Token {
    enum Kind { End, Name, Number, Text, Symbol } kind;
    QString text;
};

// Recursive descent with one method per precedence level: OR binds loosest, then AND, then NOT.
// fTok is the token being looked at and fAt the position just after it; a parse method returns
// with fTok on the first token it did not use.
class Parser
{
public:
    Parser(const QString &text, const TDataSet &ds,
           std::vector<std::unique_ptr<FilterExpression::Node>> &nodes)
        : fText(text), fDataSet(ds), fNodes(nodes)
    {
        advance();
    }

    const FilterExpression::Node *parse()
    {
        const FilterExpression::Node *n = parseOr();
        // A token left over is an error, as the ')' in "A = 1)". An empty text never gets here:
        // parseOperand() refuses the End token.
        if (fTok.kind != Token::End)
            fail(QStringLiteral("simbolo inatteso '%1'").arg(fTok.text));
        return n;
    }

private:
    using Node = FilterExpression::Node;

    [[noreturn]] void fail(const QString &what) const
    {
        throw EDatabaseError(
            QStringLiteral("Filtro non valido \"%1\": %2").arg(fText, what).toStdString());
    }

    Node *make(Op op)
    {
        // The list may move its pointers as it grows but the nodes stay where they are, so the raw
        // pointers between them remain valid.
        fNodes.push_back(std::make_unique<Node>());
        fNodes.back()->op = op;
        return fNodes.back().get();
    }

    bool isKeyword(const char *word) const
    {
        return fTok.kind == Token::Name &&
               fTok.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    void advance()
    {
        while (fAt < fText.size() && fText[fAt].isSpace())
            ++fAt;
        if (fAt >= fText.size()) {
            fTok = {Token::End, {}};
            return;
        }
        const QChar c = fText[fAt];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString value;
            ++fAt;
            for (;;) {
                if (fAt >= fText.size())
                    fail(QStringLiteral("testo non chiuso"));
                if (fText[fAt] == c) {
                    // A doubled quote stands for one quote: 'L''Aquila' gives L'Aquila. The other
                    // kind of quote needs no doubling.
                    if (fAt + 1 < fText.size() && fText[fAt + 1] == c) {
                        value += c;
                        fAt += 2;
                        continue;
                    }
                    ++fAt;
                    break;
                }
                value += fText[fAt++];
            }
            fTok = {Token::Text, value};
            return;
        }
        if (c == QLatin1Char('[')) {
            const int close = fText.indexOf(QLatin1Char(']'), fAt);
            if (close < 0)
                fail(QStringLiteral("nome di campo non chiuso"));
            fTok = {Token::Name, fText.mid(fAt + 1, close - fAt - 1)};
            fAt = close + 1;
            return;
        }
        if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('.')) &&
                            fAt + 1 < fText.size() && fText[fAt + 1].isDigit())) {
            const int start = fAt++;
            while (fAt < fText.size() && (fText[fAt].isDigit() || fText[fAt] == QLatin1Char('.')))
                ++fAt;
            fTok = {Token::Number, fText.mid(start, fAt - start)};
            return;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            const int start = fAt++;
            while (fAt < fText.size() &&
                   (fText[fAt].isLetterOrNumber() || fText[fAt] == QLatin1Char('_')))
                ++fAt;
            fTok = {Token::Name, fText.mid(start, fAt - start)};
            return;
        }
        // Longer symbols come first: were "<" tried before "<=", the "=" would be left over as a
        // token of its own.
        static const char *const symbols[] = {"<>", "<=", ">=", "!=", "=", "<", ">", "(", ")"};
        for (const char *s : symbols) {
            const QLatin1String sym(s);
            if (QStringView(fText).mid(fAt).startsWith(sym)) {
                fAt += int(sym.size());
                fTok = {Token::Symbol, QString(sym)};
                return;
            }
        }
        fail(QStringLiteral("carattere inatteso '%1'").arg(c));
    }

    // The loop groups chains to the left: A OR B OR C becomes (A OR B) OR C. Each side is a whole
    // AND chain, so A OR B AND C means A OR (B AND C).
    const Node *parseOr()
    {
        const Node *left = parseAnd();
        while (isKeyword("OR")) {
            advance();
            Node *n = make(Op::Or);
            n->a = left;
            n->b = parseAnd();
            left = n;
        }
        return left;
    }

    const Node *parseAnd()
    {
        const Node *left = parseNot();
        while (isKeyword("AND")) {
            advance();
            Node *n = make(Op::And);
            n->a = left;
            n->b = parseNot();
            left = n;
        }
        return left;
    }

    const Node *parseNot()
    {
        if (isKeyword("NOT")) {
            advance();
            Node *n = make(Op::Not);
            // Takes the whole comparison after it but no AND: NOT A = 1 AND B = 2 is (NOT A = 1)
            // AND B = 2.
            n->a = parseNot();
            return n;
        }
        return parsePrimary();
    }

    Operand parseOperand()
    {
        Operand o;
        switch (fTok.kind) {
        case Token::Name: {
            if (isKeyword("TRUE") || isKeyword("FALSE")) {
                o.constant = FieldValue::ofInt(isKeyword("TRUE") ? 1 : 0);
                o.type = ftBoolean;
                advance();
                return o;
            }
            if (isKeyword("NULL")) {
                o.type = ftUnknown;
                advance();
                return o;
            }
            TField *f = fDataSet.FindField(fTok.text);
            // Calculated fields are refused with the same message as unknown names.
            if (!f || f->FieldKind() != fkData)
                fail(QStringLiteral("campo '%1' non trovato").arg(fTok.text));
            o.isField = true;
            o.storage = f->storageIndex();
            o.type = f->DataType();
            advance();
            return o;
        }
        case Token::Number: {
            const QString n = fTok.text;
            o.constant = FieldValue::ofText(n.toStdString());
            o.type = ftFloat;
            advance();
            return o;
        }
        case Token::Text:
            o.constant = FieldValue::ofText(fTok.text.toStdString());
            o.constIsText = true;
            o.type = ftString;
            advance();
            return o;
        default:
            fail(QStringLiteral("manca un valore"));
        }
    }

    // A constant takes the type of the field it is compared with.
    void bindConstant(Operand &constant, const Operand &field)
    {
        if (constant.isField || !field.isField || constant.constant.null)
            return;
        const QString text =
            QString::fromUtf8(constant.constant.s.data(), qsizetype(constant.constant.s.size()));
        if (isTextType(field.type)) {
            // 'Ro*' becomes the prefix Ro with partial set. The star is one byte in UTF-8, so
            // pop_back() removes just that.
            if (constant.constIsText && text.endsWith(QLatin1Char('*'))) {
                constant.partial = true;
                constant.constant.s.pop_back();
            }
            constant.type = field.type;
            return;
        }
        // TRUE and FALSE carry their value in i and have no text, so they must not reach the
        // conversion from text below.
        if (constant.type == ftBoolean) {
            constant.type = field.type;
            constant.constant =
                data::valueFromInteger(constant.constant.i, field.type, kDecimalScale, {});
            return;
        }
        // Decimal cells hold value * 10^4, so 12.5 against a decimal field has to end up as 125000
        // to be compared with the cell.
        constant.constant = data::valueFromString(text, field.type, kDecimalScale, {});
        constant.type = field.type;
    }

    const Node *parsePrimary()
    {
        if (fTok.kind == Token::Symbol && fTok.text == QLatin1String("(")) {
            advance();
            const Node *n = parseOr();
            if (!(fTok.kind == Token::Symbol && fTok.text == QLatin1String(")")))
                fail(QStringLiteral("manca ')'"));
            advance();
            return n;
        }
        Operand left = parseOperand();
        if (isKeyword("IS")) {
            advance();
            bool negate = false;
            if (isKeyword("NOT")) {
                negate = true;
                advance();
            }
            if (!isKeyword("NULL"))
                fail(QStringLiteral("manca NULL"));
            advance();
            Node *n = make(negate ? Op::NotNull : Op::IsNull);
            n->left = left;
            return n;
        }
        // No comparison follows, so the operand has to be a condition by itself. A field becomes
        // BoolField whatever its type; of the constants, only TRUE and FALSE are accepted.
        if (fTok.kind != Token::Symbol || fTok.text == QLatin1String("(") ||
            fTok.text == QLatin1String(")")) {
            if (left.isField) {
                Node *n = make(Op::BoolField);
                n->left = left;
                return n;
            }
            if (left.type == ftBoolean) {
                Node *n = make(Op::Const);
                n->constant = left.constant.i != 0;
                return n;
            }
            fail(QStringLiteral("manca un confronto"));
        }
        static const std::pair<const char *, Cmp> ops[] = {
            {"=", Cmp::Eq}, {"<>", Cmp::Ne}, {"!=", Cmp::Ne}, {"<", Cmp::Lt},
            {">", Cmp::Gt}, {"<=", Cmp::Le}, {">=", Cmp::Ge}};
        Cmp cmp = Cmp::Eq;
        for (const auto &[sym, c] : ops)
            if (fTok.text == QLatin1String(sym))
                cmp = c;
        advance();
        Operand right = parseOperand();
        // Called both ways round because the constant may stand on either side, as in 10 < QTY; at
        // most one of the calls changes anything.
        bindConstant(right, left);
        bindConstant(left, right);
        Node *n = make(Op::Compare);
        n->cmp = cmp;
        n->left = std::move(left);
        n->right = std::move(right);
        return n;
    }

    QString fText;
    int fAt = 0;
    Token fTok{Token::End, {}};
    const TDataSet &fDataSet;
    std::vector<std::unique_ptr<FilterExpression::Node>> &fNodes;
};

const FieldValue &valueOf(const Operand &o, const FieldValue *row)
{
    return o.isField ? row[o.storage] : o.constant;
}

bool compare(const FilterExpression::Node &n, const FieldValue *row, int options)
{
    // With the rule below, FIELD = NULL is false for each row, and FIELD <> NULL holds where the
    // field has a value.
    const FieldValue &a = valueOf(n.left, row);
    const FieldValue &b = valueOf(n.right, row);
    // A missing value differs from every value and is neither above nor
    // below any: only <> holds.
    if (a.null || b.null)
        return n.cmp == Cmp::Ne && a.null != b.null;
    const bool ci = options & foCaseInsensitive;
    int c;
    const Operand &textConst = n.right.isField ? n.left : n.right;
    if (isTextType(n.left.type) && isTextType(n.right.type)) {
        if (textConst.partial && !(options & foNoPartialCompare) && !textConst.isField) {
            const FieldValue &field = n.right.isField ? b : a;
            // With 'Ro*', = tests the beginning of the text and <> the opposite; the other
            // operators go on to the ordinary comparison below, against Ro.
            const bool starts = data::textStartsWith(field.s, textConst.constant.s, ci);
            if (n.cmp == Cmp::Eq)
                return starts;
            if (n.cmp == Cmp::Ne)
                return !starts;
        }
        c = data::compareValues(a, b, ftString, ci);
    } else if (valueClassOf(n.left.type) == valueClassOf(n.right.type)) {
        c = data::compareValues(a, b, n.left.type, false);
    } else {
        // Cells of different classes cannot be compared as stored: 3 is 3 in an integer field but
        // 30000 in a decimal one. Both sides become doubles first.
        const double x = data::valueAsFloat(a, n.left.type),
                     y = data::valueAsFloat(b, n.right.type);
        c = x < y ? -1 : (x > y ? 1 : 0);
    }
    switch (n.cmp) {
    case Cmp::Eq:
        return c == 0;
    case Cmp::Ne:
        return c != 0;
    case Cmp::Lt:
        return c < 0;
    case Cmp::Gt:
        return c > 0;
    case Cmp::Le:
        return c <= 0;
    case Cmp::Ge:
        return c >= 0;
    }
    return false;
}

bool evaluate(const FilterExpression::Node &n, const FieldValue *row, int options)
{
    switch (n.op) {
    case Op::Or:
        return evaluate(*n.a, row, options) || evaluate(*n.b, row, options);
    case Op::And:
        return evaluate(*n.a, row, options) && evaluate(*n.b, row, options);
    case Op::Not:
        // Logic has two values here, not SQL's three: with A missing, A = 1 is false, so NOT A = 1
        // is true.
        return !evaluate(*n.a, row, options);
    case Op::Compare:
        return compare(n, row, options);
    case Op::IsNull:
        return valueOf(n.left, row).null;
    case Op::NotNull:
        return !valueOf(n.left, row).null;
    case Op::BoolField: {
        // A Boolean field alone holds when it is true; a missing value is false.
        const FieldValue &v = row[n.left.storage];
        return !v.null && data::valueAsFloat(v, n.left.type) != 0;
    }
    case Op::Const:
        return n.constant;
    }
    return false;
}

} // namespace

FilterExpression::FilterExpression(const QString &text, const TDataSet &dataSet)
{
    Parser parser(text, dataSet, fNodes);
    fRoot = parser.parse();
}

// Defined here, where Node is complete, since destroying the nodes needs its full definition.
FilterExpression::~FilterExpression() = default;

// row must have a cell at the storage index of each field the filter names. The options come with
// the call, so one parsed filter can be used with different ones.
bool FilterExpression::matches(const FieldValue *row, int filterOptions) const
{
    return evaluate(*fRoot, row, filterOptions);
}

/*
 * Turns a field's stored value into the type a caller asks for, and back. A field holds no value
 * itself: getters read the active record through value(), and setters build a FieldValue for the
 * field's own type and hand it to setValue(), which passes it to the dataset. Conversions are
 * chosen by value class (text, decimal, date, bytes and so on) or left to the data:: helpers. What
 * a getter returns therefore follows the dataset's current row and state, with no refresh of the
 * field.
 */
#include "platform/data/field.h"

#include "base/codepages.h"
#include "base/database_error.h"
#include "platform/data/dataset.h"
#include "platform/data/value_convert.h"

#include <QFile>

// The reference points into the vector, so a later Add may move the items and leave it dangling;
// finish setting up one definition before adding the next. Duplicate names are not refused.
TFieldDef &TFieldDefs::Add(const QString &name, TFieldType type, int size, bool required)
{
    TFieldDef def;
    def.Name = name;
    def.DataType = type;
    def.Size = size;
    def.Required = required;
    // An ftBCD field declared without a precision gets 32 digits; callers can still change it
    // through the returned reference.
    if (type == ftBCD && def.Precision == 0)
        def.Precision = 32;
    fItems.push_back(def);
    return fItems.back();
}

// Linear search; of two names that differ only in case the first added is found.
int TFieldDefs::IndexOf(const QString &name) const
{
    for (size_t k = 0; k < fItems.size(); ++k)
        if (fItems[k].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(k);
    return -1;
}

// The pointer is valid only until the list grows or is cleared.
const TFieldDef *TFieldDefs::Find(const QString &name) const
{
    const int k = IndexOf(name);
    return k < 0 ? nullptr : &fItems[size_t(k)];
}

// Copies what it needs from the definition, so later changes to the definition do not reach an
// existing field. The label starts as the field name.
TField::TField(TDataSet *dataSet, const TFieldDef &def, int index, TFieldKind kind, int storage)
    : ReadOnly(def.ReadOnly), Required(def.Required), Visible(!def.Hidden), DisplayLabel(def.Name),
      fDataSet(dataSet), fName(def.Name), fType(def.DataType), fSize(def.Size),
      fPrecision(def.Precision), fKind(kind), fIndex(index), fStorage(storage)
{
}

bool TField::IsBlob() const
{
    return fType == ftMemo || fType == ftWideMemo || fType == ftBlob || fType == ftGraphic;
}

// The reference belongs to the dataset's record; read it before moving to another row or changing
// the value.
const FieldValue &TField::value() const
{
    return fDataSet->activeValue(*this);
}

// The setters end here, so the size limit holds whichever one is used. Memo types, a size of 0 and
// null values pass uncut.
void TField::setValue(FieldValue v)
{
    if ((fType == ftString || fType == ftWideString) && fSize > 0 && !v.null) {
        // Text longer than the field is cut to its size, on a character boundary.
        const QString text = QString::fromUtf8(v.s.data(), qsizetype(v.s.size()));
        // The size counts QString characters, not UTF-8 bytes: with size 6, "perché no" becomes
        // "perché", which takes 7 bytes.
        if (text.size() > fSize)
            v.s = text.left(fSize).toStdString();
    }
    fDataSet->setActiveValue(*this, std::move(v));
}

bool TField::IsNull() const
{
    return value().null;
}
QString TField::AsString() const
{
    return data::valueAsString(value(), fType);
}
int TField::AsInteger() const
{
    return int(data::valueAsInteger(value(), fType));
}
qint64 TField::AsLargeInt() const
{
    return data::valueAsInteger(value(), fType);
}
double TField::AsFloat() const
{
    return data::valueAsFloat(value(), fType);
}
double TField::AsCurrency() const
{
    return AsFloat();
}

// Decimal fields give their stored integer without passing through a double, so no digit is lost.
// Others are converted: a float 12.5 gives 125000. Null gives 0.
qint64 TField::AsDecimalUnits() const
{
    const FieldValue &v = value();
    if (v.null)
        return 0;
    if (valueClassOf(fType) == ValueClass::Decimal)
        return v.i;
    return data::decimalFromDouble(data::valueAsFloat(v, fType), kDecimalScale);
}

// Text is true only for "true", "t" (in either case) or "1", with spaces around it ignored; "yes"
// or "2" is false. Numbers are true when not zero, and null is false.
bool TField::AsBoolean() const
{
    const FieldValue &v = value();
    if (v.null)
        return false;
    if (valueClassOf(fType) == ValueClass::Text) {
        const QString s = AsString().trimmed();
        return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
               s.compare(QLatin1String("t"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1");
    }
    return valueClassOf(fType) == ValueClass::Float ? v.f != 0 : v.i != 0;
}

// Null gives an invalid QDateTime. Dates get midnight as their time; numeric types are read as
// serial date numbers.
QDateTime TField::AsDateTime() const
{
    const FieldValue &v = value();
    if (v.null)
        return {};
    switch (valueClassOf(fType)) {
    case ValueClass::Date:
        return QDateTime(data::dayToDate(v.i), QTime(0, 0));
    case ValueClass::Time:
        // A time alone is placed on day zero of the serial dates, so 08:30 becomes 30/12/1899
        // 08:30, and AsDate on such a field gives that day.
        return QDateTime(QDate(1899, 12, 30), QTime::fromMSecsSinceStartOfDay(int(v.i)));
    case ValueClass::DateTime:
        return data::msToDateTime(v.i);
    case ValueClass::Text:
        return data::msToDateTime(data::valueFromString(AsString(), ftDateTime, 0, fName).i);
    default:
        return data::msToDateTime(data::serialToMs(AsFloat()));
    }
}

QDate TField::AsDate() const
{
    return AsDateTime().date();
}
QVariant TField::AsVariant() const
{
    return data::valueAsVariant(value(), fType);
}

void TField::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("Il file '%1' non si può leggere: %2")
                                 .arg(fileName, file.errorString())
                                 .toStdString());
    const QByteArray bytes = file.readAll();
    // Text is stored as UTF-8, so the file's bytes are recoded first and go through SetAsString;
    // other types skip that, since recoding would alter binary data.
    if (valueClassOf(fType) == ValueClass::Text)
        SetAsString(QString::fromStdString(
            base::cp1252ToUtf8(std::string_view(bytes.constData(), size_t(bytes.size())))));
    else
        SetAsBytes(bytes);
}

QVariant TField::OldValue() const
{
    return data::valueAsVariant(fDataSet->oldValue(*this), fType);
}

// Text comes back as its stored UTF-8 bytes; numbers and dates as the UTF-8 of their text form.
QByteArray TField::AsBytes() const
{
    const FieldValue &v = value();
    if (valueClassOf(fType) == ValueClass::Bytes || valueClassOf(fType) == ValueClass::Text)
        return QByteArray(v.s.data(), qsizetype(v.s.size()));
    return AsString().toUtf8();
}

// The handler receives the plain text already filled in and may replace it. The cast is needed
// because OnGetText takes a non-const sender while reading the text is const.
QString TField::textFor(bool display) const
{
    QString text = AsString();
    if (OnGetText)
        OnGetText(const_cast<TField &>(*this), text, display);
    return text;
}

QString TField::DisplayText() const
{
    return textFor(true);
}
QString TField::Text() const
{
    return textFor(false);
}

void TField::SetAsString(const QString &v)
{
    setValue(data::valueFromString(v, fType, fSize, fName));
}
void TField::SetAsInteger(int v)
{
    setValue(data::valueFromInteger(v, fType, fSize, fName));
}
void TField::SetAsLargeInt(qint64 v)
{
    setValue(data::valueFromInteger(v, fType, fSize, fName));
}
void TField::SetAsFloat(double v)
{
    setValue(data::valueFromFloat(v, fType, fSize, fName));
}
void TField::SetAsCurrency(double v)
{
    SetAsFloat(v);
}

// Rounds to the field's own decimals while staying in units of 10^-4: 123456 (12.3456) in a field
// with 2 decimals is stored as 123500.
void TField::SetAsDecimalUnits(qint64 v)
{
    if (valueClassOf(fType) == ValueClass::Decimal)
        setValue(FieldValue::ofInt(data::roundDecimal(v, fSize)));
    else
        SetAsFloat(double(v) / double(kDecimalUnit));
}

void TField::SetAsBoolean(bool v)
{
    setValue(data::valueFromInteger(v ? 1 : 0, fType, 0, fName));
}
void TField::SetAsDateTime(const QDateTime &v)
{
    setValue(data::valueFromDateTime(v, fType, fName));
}
// An invalid date is passed on as an invalid QDateTime, so it is not mistaken for midnight of some
// day.
void TField::SetAsDate(const QDate &v)
{
    SetAsDateTime(v.isValid() ? QDateTime(v, QTime(0, 0)) : QDateTime());
}
void TField::SetAsVariant(const QVariant &v)
{
    setValue(data::valueFromVariant(v, fType, fSize, fName));
}

// Stores the bytes with no conversion by type. In a sized text field setValue still reads them as
// UTF-8 when it applies the limit.
void TField::SetAsBytes(const QByteArray &v)
{
    setValue(FieldValue::ofText(std::string(v.constData(), size_t(v.size()))));
}

void TField::Clear()
{
    setValue(FieldValue());
}

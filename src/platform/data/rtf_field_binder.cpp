/*
 * Keeps a text editor and one dataset field in step, both ways. Dataset events lead to refresh,
 * which loads the field into the document; edits reach editorChanged, which writes RTF back to the
 * field. fUpdating stops one direction from triggering the other, and fShownRtf holds the last RTF
 * shown or stored, to recognise real changes. The view zoom exists only in the document and is
 * taken out by storedRtf before anything is compared or saved.
 */
#include "platform/data/rtf_field_binder.h"

#include "base/database_error.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"
#include "platform/richtext/view_zoom.h"

#include <QTextCharFormat>
#include <QTextEdit>

#include <memory>

RtfFieldBinder::RtfFieldBinder(QTextEdit *editor, TField *field, QObject *parent)
    : QObject(parent), fEditor(editor)
{
    connect(editor->document(), &QTextDocument::contentsChanged, this,
            &RtfFieldBinder::editorChanged);
    bind(field);
}

RtfFieldBinder::~RtfFieldBinder()
{
    if (fDataSet)
        fDataSet->removeObserver(this);
}

void RtfFieldBinder::bind(TField *field)
{
    if (fDataSet)
        fDataSet->removeObserver(this);
    fField = field;
    fDataSet = field ? field->DataSet() : nullptr;
    if (fDataSet)
        fDataSet->addObserver(this);
    refresh();
}

void RtfFieldBinder::refresh()
{
    if (!fEditor)
        return;
    // Loading changes the document, and without this flag editorChanged would write the
    // half-loaded text to the field.
    fUpdating = true;
    const bool active = fField && fDataSet->Active() && !fDataSet->IsEmpty();
    QTextDocument *document = fEditor->document();
    const QByteArray text = active ? fField->AsString().toUtf8() : QByteArray();
    if (richtext::looksLikeRtf(text))
        richtext::readRtf(document, text);
    else
        document->setPlainText(QString::fromUtf8(text));
    richtext::zoomReadText(document, fZoom);
    if (text.isEmpty() && fEmptyFont) {
        // An empty document has no characters to carry a font, so the font is set for the text
        // typed next, enlarged by the zoom like loaded text.
        document->setDefaultFont(*fEmptyFont);
        QTextCharFormat format;
        format.setFontFamilies({fEmptyFont->family()});
        format.setFontPointSize(fEmptyFont->pointSizeF() + fZoom);
        fEditor->setCurrentCharFormat(format);
    }
    document->clearUndoRedoStacks();
    document->setModified(false);
    // Taken from the writer, not from the field: the writer may word the same text differently,
    // and that must not count as an edit.
    fShownRtf = active ? storedRtf() : QByteArray();
    fEditor->setReadOnly(!active || fField->ReadOnly);
    fUpdating = false;
}

void RtfFieldBinder::setEmptyTextFont(const QFont &font)
{
    fEmptyFont = font;
    refresh();
}

void RtfFieldBinder::setViewZoom(int points)
{
    fZoom = points;
    if (!fEditor)
        return;
    fUpdating = true;
    richtext::applyViewZoom(fEditor->document(), points);
    // Undoing the zoom as an edit would store the shown sizes.
    fEditor->document()->clearUndoRedoStacks();
    fUpdating = false;
}

QByteArray RtfFieldBinder::storedRtf() const
{
    const std::unique_ptr<QTextDocument> stored(
        fZoom != 0 ? richtext::unzoomedCopy(fEditor->document()) : nullptr);
    return richtext::writeRtf(stored ? stored.get() : fEditor->document());
}

void RtfFieldBinder::editorChanged()
{
    if (fUpdating || !fField || !fEditor || !fDataSet->Active() || fDataSet->IsEmpty())
        return;
    const QByteArray rtf = storedRtf();
    // The document also signals changes that leave the RTF as it was; these must not put the
    // dataset into edit mode.
    if (rtf == fShownRtf)
        return;
    fUpdating = true;
    try {
        // The field is written in edit or insert state. Events raised meanwhile are ignored
        // through fUpdating, so the document is not reloaded under the user's cursor.
        if (fDataSet->State() != dsEdit && fDataSet->State() != dsInsert)
            fDataSet->Edit();
        fField->SetAsString(QString::fromLatin1(rtf));
        fShownRtf = rtf;
    } catch (const EDatabaseError &e) {
        fUpdating = false;
        // Puts the field's value back into the editor before the refusal is reported.
        refresh();
        emit editRefused(QString::fromUtf8(e.what()));
    }
    fUpdating = false;
}

void RtfFieldBinder::dataSetEvent(DataEvent event, TField *field)
{
    if (event == DataEvent::Destroying) {
        fDataSet->removeObserver(this);
        fDataSet = nullptr;
        fField = nullptr;
        refresh();
        return;
    }
    if (fUpdating || event == DataEvent::StateChanged)
        return;
    // A change of another field of the same record is ignored; a record change that names no field
    // reloads the text.
    if (event != DataEvent::RecordChanged || field == fField || !field)
        refresh();
}

#pragma once
// Ties a rich-text editor to a memo field that holds RTF: the editor shows
// the field's text with its formatting, and every change is written back as
// RTF, so the formatting survives editing (a plain binder would store the
// bare text). A field that holds plain text is shown as such.

#include "platform/data/dataset.h"

#include <QFont>
#include <QObject>
#include <QPointer>

#include <optional>

class QTextEdit;

class RtfFieldBinder : public QObject, private DataSetObserver
{
    Q_OBJECT
public:
    explicit RtfFieldBinder(QTextEdit *editor, TField *field = nullptr, QObject *parent = nullptr);
    ~RtfFieldBinder() override;

    void bind(TField *field);
    TField *field() const { return fField; }
    void refresh();
    // Shows the text `points` larger (or smaller) without changing what is
    // stored: the field keeps the text's own sizes.
    void setViewZoom(int points);
    // The font an empty text is typed in (the rest of the document's), in
    // place of the editor's own.
    void setEmptyTextFont(const QFont &font);

signals:
    void editRefused(const QString &message);

private:
    void editorChanged();
    // The editor's text as the field stores it: RTF at the text's own sizes.
    QByteArray storedRtf() const;
    void dataSetEvent(DataEvent event, TField *field) override;

    QPointer<QTextEdit> fEditor;
    TField *fField = nullptr;
    TDataSet *fDataSet = nullptr;
    bool fUpdating = false;
    int fZoom = 0;
    std::optional<QFont> fEmptyFont;
    // What the field holds as this editor shows it, so that a change of
    // display formats alone (a spell checker marking words again) writes
    // nothing.
    QByteArray fShownRtf;
};

#pragma once
// The practice window: an MDI child of the main window over one practice's
// document data. Until the practice pages come it shows the practice's
// general data.

#include "practice/pratica.h"

#include <QWidget>

#include <vector>

class DocumentCommands;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class TPraticaForm : public QWidget
{
    Q_OBJECT

public:
    explicit TPraticaForm(DocumentCommands &commands, QWidget *parent = nullptr);
    ~TPraticaForm() override;

    TPratica pratica;

    // Shows the loaded values again (after InizializzaDocumento, a save).
    void MostraDati();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Editor {
        const char *field;
        QLineEdit *edit;
    };
    void scriviEditor();
    void scriviCampo(const char *field, const QVariant &value);
    void scriviNote();

    DocumentCommands &m_commands;
    QComboBox *m_tipo;
    std::vector<Editor> m_editors;
    QPlainTextEdit *m_note;
    bool m_mostrando = false;
    bool m_scrivendo = false;
};

#pragma once
// The attachments of the practice's records and the documents register.
// A file of the working folder belongs to record k of a table when its name
// is the table's prefix, the decimal digits of k (three at least when the
// program writes them), "-" and the file's own name ("$IPO$007-plan.pdf");
// the photo of photo record k is "$DOC$007.JPG". Every other file, save the
// tables, is a document of the register. Names are matched without regard to
// letter case.

#include <QList>
#include <QString>
#include <QStringList>

class TDataSet;

// The record's identity as attachment names write it: three digits at least.
QString NumeroAllegato(int nId);

// The record an attachment name of that prefix belongs to; -1 when the name
// is not one.
int IdAllegato(const QString &cNome, const QString &cPrefisso);
// The file's own name inside an attachment name: what follows the first "-".
QString NomeAttaccato(const QString &cNome);

// One row of an attachments list or of the register: the name shown and the
// full path the double click opens.
struct VoceAllegato {
    QString cNome;
    QString cPercorso;
    bool operator==(const VoceAllegato &) const = default;
};

// The attachments of record nId, in name order.
QList<VoceAllegato> VociAllegati(const QString &cCartella, int nId, const QString &cPrefisso);
QStringList FileAllegati(const QString &cCartella, int nId, const QString &cPrefisso);
// Full paths separated by carriage return and line feed; empty when none.
QString ElencoFileAllegati(const QString &cCartella, int nId, const QString &cPrefisso);
// The attachments of the current row of `tabella` (none on an empty one).
QList<VoceAllegato> CaricaAllegati(const QString &cCartella, TDataSet &tabella,
                                   const QString &cPrefisso);

// The full path of the JPEG photo of photo record nId, in whatever case it
// is written on disk; empty when the file is not there.
QString FileFotografia(const QString &cCartella, int nId);

// The pages a scan keeps until its PDF is made ("TEMP1.BMP", "TEMP1.JPG").
bool FileTemporaneoScansione(const QString &cNome);

// True when the file is one of the documents register: no table, no
// attachment or photo, no scan in progress, not the conformity statement.
bool FileDocumentazione(const QString &cPercorso);
QList<VoceAllegato> CaricaDocumentazione(const QString &cCartella);

// prefix + id (three digits) + "-PAG" + n (three digits) + extension.
QString NomePaginaScansione(const QString &cPrefisso, int nId, int n, const QString &cEstensione);
// The scan's name with the first free page number from 1.
QString NuovaPaginaScansione(const QString &cCartella, const QString &cPrefisso, int nId);

// A name as it may be written into the working folder: the characters the
// document's archive refuses ("\", control characters, ":" as second
// character) become "_".
QString NomeCopiabile(const QString &cNome);
// Copies the file into the folder under `cNome` (made copiable) unless a
// file of that name exists in any letter case; the path written, or empty
// when nothing was copied.
QString CopiaNelFascicolo(const QString &cSorgente, const QString &cCartella, const QString &cNome);

// Attaches the file to record nId (-1: under its own name): copied without
// replacing, a picture made a one-page PDF, and STAMPAALLEGATI set on the
// current row of `tabella` when given. The attached file's path, or empty
// when the file was already there or could not be copied.
QString AllegaFile(const QString &cCartella, int nId, const QString &cSorgente,
                   const QString &cPrefisso, TDataSet *tabella);

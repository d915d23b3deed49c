#pragma once
// Documents to import from, and the practice they go into: a practice made
// and saved by the program itself, and documents of the sibling products
// written table by table with the dataset layer and the archive writer.

#include "../practice/practice_fixture.h"
#include "platform/archive/zip_writer.h"
#include "platform/data/client_dataset.h"
#include "platform/ui/scripted_dialog_service.h"
#include "practice/archives/archivi_condivisi.h"
#include "practice/document/crea_archivi.h"
#include "practice/document/file_pratica.h"
#include "practice/document/pratica.h"

#include <QDir>
#include <QFile>
#include <QVariant>

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

using Valori = std::initializer_list<std::pair<const char *, QVariant>>;

// Appends a posted row; nId, when given, is the IDUNICO it gets (above
// every earlier one: the auto-increment only grows).
inline int aggiungiRiga(TClientDataSet &d, Valori valori, int nId = 0)
{
    if (nId > 0)
        d.RaiseNextAutoIncValue(nId);
    d.Append();
    for (const auto &[campo, valore] : valori)
        d.FieldByName(QLatin1String(campo))->SetAsVariant(valore);
    d.Post();
    const int nDato = d.FieldByName(QStringLiteral("IDUNICO"))->AsInteger();
    EXPECT_TRUE(nId <= 0 || nDato == nId) << "identifiers only grow: " << nId;
    return nDato;
}

inline QStringList colonna(TDataSet &d, const char *cCampo)
{
    QStringList out;
    for (d.First(); !d.Eof(); d.Next())
        out << d.FieldByName(QLatin1String(cCampo))->AsString();
    return out;
}

inline void scriviFile(const QString &cPercorso, const QByteArray &contenuto = "x")
{
    QFile f(cPercorso);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contenuto);
}

inline QStringList fileConPrefisso(const QString &cCartella, const QString &cPrefisso)
{
    QStringList out;
    for (const QString &nome : QDir(cCartella).entryList(QDir::Files, QDir::Name))
        if (nome.startsWith(cPrefisso))
            out << nome;
    return out;
}

// A table of a sibling product's document: the named fields, IDUNICO first
// as an auto-increment field.
struct TabellaDocumento {
    TClientDataSet d;
    TabellaDocumento(std::initializer_list<std::pair<const char *, TFieldType>> campi)
    {
        d.FieldDefs.Add(QStringLiteral("IDUNICO"), ftAutoInc, 0);
        for (const auto &[nome, tipo] : campi)
            d.FieldDefs.Add(QLatin1String(nome), tipo, tipo == ftWideString ? 200 : 0);
        d.CreateDataSet();
    }
};

// A table of the practice's schema, empty: the sibling products share the
// practice's tables for parties, properties and documentation.
inline void tabellaPratica(TClientDataSet &d, const char *cNome)
{
    DefinisciCampi(d.FieldDefs, *practiceTable(QLatin1String(cNome)));
    d.CreateDataSet();
}

class DocumentiTest : public PracticeSandbox
{
protected:
    void SetUp() override
    {
        PracticeSandbox::SetUp();
        CaricaArchiviCondivisi();
        apri(pratica, QStringLiteral("lavoro"));
        apri(origine, QStringLiteral("origine"));
    }
    void TearDown() override
    {
        ChiudiArchiviCondivisi();
        PracticeSandbox::TearDown();
    }

    void apri(TPratica &p, const QString &cNome, int nTipoContratto = 1)
    {
        p.cArchivioPath = folder(cNome);
        CreaPratica(p.cArchivioPath, 1);
        p.InizializzaDocumento();
        impostaTipoContratto(p, nTipoContratto);
    }
    static void impostaTipoContratto(TPratica &p, int nTipo)
    {
        p.ClientDataSetDATI.Edit();
        p.ClientDataSetDATI.FieldByName(QStringLiteral("TIPOCONTRATTO"))->SetAsInteger(nTipo);
        p.ClientDataSetDATI.Post();
    }

    // The source practice saved as a document of DataPath.
    QString salvaOrigine(const QString &cNome = QStringLiteral("Origine.QV1"))
    {
        origine.SalvaTutto();
        const QString cFile = QDir(DataPath).filePath(cNome);
        QString error;
        EXPECT_TRUE(SalvaPratica(origine.cArchivioPath, cFile, &error)) << error.toStdString();
        return cFile;
    }

    // A document packed from the tables (NAME.XML) and the files given.
    QString
    scriviDocumento(const QString &cNome,
                    std::initializer_list<std::pair<const char *, TClientDataSet *>> tabelle,
                    const QStringList &aAllegati = {})
    {
        const QString cFile = QDir(DataPath).filePath(cNome);
        archive::ZipWriter zip;
        EXPECT_TRUE(zip.create(cFile));
        for (const auto &[nome, d] : tabelle)
            zip.addData(QLatin1String(nome) + QStringLiteral(".XML"), d->SaveToBytes(dfBinary));
        for (const QString &allegato : aAllegati)
            zip.addData(allegato, "allegato " + allegato.toUtf8());
        EXPECT_TRUE(zip.commit());
        return cFile;
    }

    // The working folders the imports unpacked into and left behind.
    QStringList cartelleEstratte() const
    {
        return QDir(TempPath).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

    platform::ScriptedDialogService dialogs;
    platform::ScopedDialogService scoped{dialogs};
    TPratica pratica, origine;
};

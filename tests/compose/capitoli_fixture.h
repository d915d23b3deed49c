#pragma once
// A practice in a sandbox for the technical report's chapters: the run's
// context over it, rows and attachment files added in a line, and the text
// each rendering of the composed model draws.

#include "compose/modello_relazione.h"

#include "relazione_fixture.h"

#include "platform/data/client_dataset.h"
#include "platform/system/clock.h"

#include <QDir>
#include <QFile>

#include <memory>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

class CapitoliTest : public RelazioneFixture
{
protected:
    void SetUp() override
    {
        RelazioneFixture::SetUp();
        opzioni.FieldDefs.Add(QStringLiteral("INDICAEE"), ftBoolean);
        opzioni.CreateDataSet();
        append(opzioni, {{"INDICAEE", false}});
        c = std::make_unique<ContestoRelazione>(p, opzioni, lottiStampa, QDate(2026, 3, 5),
                                                slAllegati);
    }
    void TearDown() override
    {
        c.reset();
        RelazioneFixture::TearDown();
    }

    void divisione() { edit(p.ClientDataSetDATI, {{"TIPOCONTRATTO", 4}}); }
    void dati(FieldList fields) { edit(p.ClientDataSetDATI, fields); }
    void opzioneStampa(const char *cCampo, bool lValore)
    {
        edit(p.ClientDataSetOPZIONISTAMPA, {{cCampo, lValore}});
    }
    // Appends a row; returns its IDUNICO.
    int riga(TDataSet &d, FieldList fields)
    {
        append(d, fields);
        return d.FieldByName("IDUNICO")->AsInteger();
    }
    int soggetto(int nTipo, const char *cCognome, const char *cNome = "")
    {
        return riga(p.ClientDataSetSOGGETTI, {{"TIPO", nTipo},
                                              {"NATURA", "PERSONA FISICA"},
                                              {"COGNOME-RAGSOC", cCognome},
                                              {"NOME", cNome}});
    }
    // An attachment file of row nId in the working folder; its full path.
    QString allegato(const QString &cPrefisso, int nId, const QString &cNome)
    {
        const QString cFile =
            QDir(p.cArchivioPath)
                .filePath(cPrefisso + QStringLiteral("%1-").arg(nId, 3, 10, QChar(u'0')) + cNome);
        QFile f(cFile);
        f.open(QIODevice::WriteOnly);
        f.write("%PDF-1.4\n");
        return cFile;
    }

    // The headings one rendering draws, in order.
    QStringList titoli(Resa resa = Resa::PDF) const
    {
        QStringList t;
        for (const ElementoRelazione &e : m.Elementi())
            if (const auto *titolo = std::get_if<TitoloRelazione>(&e.blocco);
                titolo && e.VaIn(resa))
                t << titolo->cTitolo;
        return t;
    }
    QString pdf() const { return m.Testo(Resa::PDF); }
    QString documento() const { return m.Testo(Resa::Documento); }

    TClientDataSet opzioni, lottiStampa;
    QStringList slAllegati;
    std::unique_ptr<ContestoRelazione> c;
    ModelloRelazione m;
};

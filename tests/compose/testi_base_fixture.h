/*
 * Builds the practice that the base-text tests work on and carries a text through its composition
 * and back to plain text. SetUp fills the datasets of p under a fixed date, and the ids of the
 * three parties are kept for the tests. A test then writes an RTF file into TestiPath, opens a
 * TComponiTestiBase on it and reads the composed file; componi chains these steps in one call. The
 * composition works on the fixture's own p, so changes to the practice have to be made before
 * composing. Dialogs and file openings end up in script and opener, where the tests can inspect
 * them.
 */
#pragma once
// A practice for the base-text compositions: two transferors (a woman who
// requests the documents and is the principal, a company), a transferee,
// properties in the order CT, CF, CF, a letterhead, scripted dialogs, a
// recording file opener and a fixed clock.

#include "compose/componi_testi_base.h"

#include "../practice/texts_fixture.h"

#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"
#include "platform/system/clock.h"
#include "platform/system/file_opener.h"
#include "platform/ui/scripted_dialog_service.h"

#include <QTextDocument>

#include <ostream>

// Readable texts in the failures of comparisons.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

class TestiBaseTest : public PracticeTexts
{
protected:
    void SetUp() override
    {
        // The base class goes first because the lines below write into the datasets of p.
        PracticeTexts::SetUp();
        // Dates printed by a composition come out the same on any day: a text that prints today's
        // date shows "15 marzo 2026".
        platform::Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
        edit(p.ClientDataSetDATI, {{"COMUNE", "SAN DONATO MILANESE"},
                                   {"INDIRIZZO", "VIA EMILIA"},
                                   {"NCIVICO", "12"},
                                   {"ATTESTAZIONEURBANISTICATESTO", ""}});
        append(p.ClientDataSetSOGGETTI, {{"TIPO", 1},
                                         {"NATURA", "PERSONA FISICA"},
                                         {"COGNOME-RAGSOC", "ROSSI"},
                                         {"NOME", "MARIA"},
                                         {"SESSO", "FEMMINILE"},
                                         {"LDINAS", "GENOVA"},
                                         {"PDINAS", "GE"},
                                         {"DDINAS", QDate(1970, 3, 15)},
                                         {"LDIRES", "MILANO"},
                                         {"PDIRES", "MI"},
                                         {"IDIRES", "Via Verdi"},
                                         {"NCIVICODIRES", "3"},
                                         {"CODFIS", "RSSMRA70C55D969X"},
                                         {"RICHIEDENTE", true},
                                         {"COMMITTENTE", true}});
        // id() reads the current record, so it has to be called before the next append moves on to
        // another party.
        rossi = id();
        // A company fills the registered-office fields (LSEDELEG, ISEDELEG and so on) and PIVA,
        // where the person above has birth and residence fields. RICHIEDENTE is false, which
        // leaves Rossi as the one party marked as requesting.
        append(p.ClientDataSetSOGGETTI, {{"TIPO", 1},
                                         {"NATURA", "SOCIETA'"},
                                         {"COGNOME-RAGSOC", "VERDI COSTRUZIONI S.R.L."},
                                         {"LSEDELEG", "ROMA"},
                                         {"PSEDELEG", "RM"},
                                         {"ISEDELEG", "Via Appia"},
                                         {"NCIVICOSEDELEG", "100"},
                                         {"PIVA", "01234567890"},
                                         {"RICHIEDENTE", false}});
        verdi = id();
        // TIPO 2 marks the transferee, and togliDantiCausa relies on it to tell him from the two
        // records with TIPO 1. His birth data and tax code are left unset.
        append(p.ClientDataSetSOGGETTI, {{"TIPO", 2},
                                         {"NATURA", "PERSONA FISICA"},
                                         {"COGNOME-RAGSOC", "BIANCHI"},
                                         {"NOME", "LUCA"},
                                         {"SESSO", "MASCHILE"},
                                         {"LDIRES", "PAVIA"},
                                         {"PDIRES", "PV"}});
        bianchi = id();
        append(p.ClientDataSetIMMOBILI, {{"CATASTO", "CT"},
                                         {"FOGLIO", "7"},
                                         {"MAPPALE", "88"},
                                         {"SEZIONE", "B"},
                                         {"CONSISTENZA", "1200 mq"}});
        append(p.ClientDataSetIMMOBILI, {{"CATASTO", "CF"},
                                         {"FOGLIO", "12"},
                                         {"MAPPALE", "345"},
                                         {"SUB", "6"},
                                         {"CATEGORIA", "A/2"},
                                         {"CLASSE", "3"},
                                         {"CONSISTENZA", "5 vani"},
                                         {"RENDITA", 1234.5},
                                         {"GRAFFATITESTO", "graffata alla particella 346"}});
        // Only the sheet and the parcel are given, so texts also meet a property without unit,
        // category or income, right after one that has them.
        append(p.ClientDataSetIMMOBILI, {{"CATASTO", "CF"}, {"FOGLIO", "12"}, {"MAPPALE", "350"}});
    }
    void TearDown() override
    {
        // The fixed time is set through a static call and would otherwise stay in force for later
        // tests in the same process.
        platform::Clock::reset();
        PracticeTexts::TearDown();
    }

    // Returns the IDUNICO of whichever party is current, so the result depends on the cursor's
    // position in the dataset.
    int id() const
    {
        return p.ClientDataSetSOGGETTI.FieldByName(QStringLiteral("IDUNICO"))->AsInteger();
    }

    // A base text of plain paragraphs in TestiPath.
    QString testo(const QString &nome, const QString &contenuto)
    {
        // The document only serves to turn plain text into RTF: setPlainText makes a paragraph of
        // each line, so a "\n" in contenuto starts a new one.
        QTextDocument document;
        document.setPlainText(contenuto);
        return scrivi(nome, richtext::writeRtf(&document));
    }
    // Writes ready-made RTF bytes under the given name and returns the full path. A file of the
    // same name is replaced, since WriteOnly truncates it.
    QString scrivi(const QString &nome, const QByteArray &rtf)
    {
        const QString file = QDir(TestiPath).filePath(nome);
        QFile out(file);
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return
        // void. The file is closed by the destructor on return, so its content is on disk before a
        // caller opens the path.
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(rtf);
        return file;
    }

    // The practice keeps only its transferees.
    void togliDantiCausa()
    {
        // The loop header has no step because Delete already brings the following record under the
        // cursor, and a Next after it would skip one. Here Rossi goes, then Verdi, then Bianchi is
        // kept and Next reaches the end.
        for (p.ClientDataSetSOGGETTI.First(); !p.ClientDataSetSOGGETTI.Eof();)
            if (p.ClientDataSetSOGGETTI.FieldByName(QStringLiteral("TIPO"))->AsInteger() == 1)
                p.ClientDataSetSOGGETTI.Delete();
            else
                p.ClientDataSetSOGGETTI.Next();
    }

    // The composition of the base text at cFile, shown and ready: the
    // letterhead as the practice's studio has it.
    std::unique_ptr<TComponiTestiBase> composizione(const QString &cFile)
    {
        // The file name and the practice are set before FormShow, which prepares the form from
        // them. The letterhead is edited afterwards, so the values of kStudio replace whatever
        // FormShow left in those fields. The form keeps the address of p and must not outlive the
        // fixture.
        auto c = std::make_unique<TComponiTestiBase>();
        c->cFileName = cFile;
        c->fPraticaForm = &p;
        EXPECT_TRUE(c->FormShow());
        edit(c->ClientDataSetINTESTAZIONE, kStudio);
        return c;
    }
    // Static inline, so that several test files can include this header and still share one
    // definition.
    static inline const FieldList kStudio = {{"TITOLOPROFESSIONALE", "Geometra"},
                                             {"NOME", "Anna Neri"},
                                             {"SESSO", "FEMMINILE"},
                                             {"CODFIS", "NRENNA80A41F205Z"},
                                             {"PIVA", "09876543210"},
                                             {"ALBO", "Albo dei Geometri di Milano"},
                                             {"NUMEROALBO", "1234"},
                                             {"LSEDELEG", "MILANO"},
                                             {"PSEDELEG", "MI"},
                                             {"CAPSEDELEG", "20121"},
                                             {"ISEDELEG", "Via Dante"},
                                             {"NCIVICOSEDELEG", "7"},
                                             {"NUMTEL", "02 123456"},
                                             {"FAX", "02 654321"},
                                             {"EMAIL", "studio@neri.it"},
                                             {"SITOWEB", "www.neri.it"},
                                             {"RAGIONESOCIALE", "Studio Tecnico Neri"},
                                             {"TITOLAREPRIVACY", "Anna Neri"},
                                             {"TIPODOCCCF", "CARTA D'IDENTITÀ"},
                                             {"NUMDOCCCF", "CA1234567"},
                                             {"AUTDOCCCF", "COMUNE DI MILANO"},
                                             {"DATADOCCCF", QDate(2020, 5, 4)}};

    // The composed document's text, paragraphs separated by "\n".
    static QString letto(const QString &cFile)
    {
        // A failed opening is reported with the file's name, but the function goes on with no
        // bytes, so a text comparison in the caller may fail as well.
        QFile in(cFile);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << cFile.toStdString();
        QTextDocument document;
        richtext::readRtf(&document, in.readAll());
        return document.toPlainText();
    }

    // Composes `contenuto` under the name and returns the text.
    QString componi(const QString &contenuto,
                    const std::function<void(TComponiTestiBase &)> &prepara = {},
                    const QString &nome = QStringLiteral("Lettera.rtf"))
    {
        // The base text must exist on disk before the form is opened on it, hence the nesting of
        // the two calls.
        auto c = composizione(testo(nome, contenuto));
        // Runs once the form is shown and the letterhead filled, so prepara can change either
        // before composing. An empty function counts as false and is skipped.
        if (prepara)
            prepara(*c);
        const QString cFile = c->ComponiDocumento(false);
        EXPECT_FALSE(cFile.isEmpty());
        // An empty name already counts as a failure above; returning an empty text avoids a
        // second, misleading one about a file that cannot be opened.
        return cFile.isEmpty() ? QString() : letto(cFile);
    }

    // Declared before dialogs, which holds on to it: members are destroyed in reverse order, so
    // the scoped service goes first.
    platform::ScriptedDialogService script;
    platform::ScopedDialogService dialogs{script};
    platform::RecordingFileOpener opener;
    // Zero until SetUp has stored the IDUNICO of each party.
    int rossi = 0, verdi = 0, bianchi = 0;
};

// The floor-plan delegation filled from the practice: the 79 positions of a
// person and of a company, the properties, and where the form is kept.

#include "testi_base_fixture.h"

#include "compose/moduli_editabili.h"

#include <qpdf/QPDF.hh>

namespace
{

// Both names come from the program's own UTF-16 constants, so the test looks for the same two
// files as the composition code. One is the PDF form, the other the table that says where each
// value goes.
const QString kModello = QString::fromUtf16(kDelegaPlanimetrie);
const QString kTabella = QString::fromUtf16(kPosizioniDelegaPlanimetrie);

// Each test composes the real form in a temporary texts folder and then reads the STRINGA column
// of the positions dataset, so expectations are written by position number rather than by reading
// the finished PDF. Positions 1 to 28 belong to a person, 29 to 48 to a company, 49 to 53 to the
// delegate, 54 to 78 to five properties of five values, and 79 to place and date.
class DelegaPlanimetrieTest : public TestiBaseTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the copies below go into TestiPath.
        TestiBaseTest::SetUp();
        for (const QString &nome : {kModello, kTabella})
            QFile::copy(QStringLiteral(LANTICA_SOURCE_DIR "/resources/testi/") + nome,
                        QDir(TestiPath).filePath(nome));
    }

    // The values written, record by record (1-based: index 0 unused).
    QStringList compila(int nSoggetto, FieldList studio = {})
    {
        auto c = composizione(QDir(TestiPath).filePath(kModello));
        // Applied after the composition object exists, since the edit goes to that object's own
        // letterhead dataset and not to the practice.
        edit(c->ClientDataSetINTESTAZIONE, studio);
        // Every entry is set explicitly, true only where the tag matches, so the default tick
        // cannot leave a second party selected.
        for (size_t i = 0; i < c->cxCheckListBoxSOGGETTI.size(); ++i)
            c->Spunta(int(i), c->cxCheckListBoxSOGGETTI[i].nTag == nSoggetto);
        EXPECT_TRUE(c->cxButtonSTAMPAClick());
        // The empty first entry shifts the list by one, which makes valori[n] position n. The size
        // expected is therefore one more than the number of records.
        QStringList valori{QString()};
        TClientDataSet &pos = c->ClientDataSetPOSIZIONI;
        for (pos.First(); !pos.Eof(); pos.Next())
            valori << pos.FieldByName(QStringLiteral("STRINGA"))->AsString();
        EXPECT_EQ(valori.size(), kRecordDelegaPlanimetrie + 1);
        return valori;
    }
    void immobili(int n)
    {
        // The fixture's own properties go first, so that the row numbers on the form depend on n
        // alone.
        while (!p.ClientDataSetIMMOBILI.IsEmpty())
            p.ClientDataSetIMMOBILI.Delete();
        // Property i gets sheet i and parcel 100 + i, so each row can be recognised. The subunit
        // is lower case on purpose: the form is expected to show it as "B".
        for (int i = 1; i <= n; ++i)
            append(p.ClientDataSetIMMOBILI, {{"CATASTO", "CF"},
                                             {"SEZIONE", "A"},
                                             {"FOGLIO", QString::number(i)},
                                             {"MAPPALE", QString::number(100 + i)},
                                             {"SUB", "b"}});
    }
};

} // namespace

TEST_F(DelegaPlanimetrieTest, APersonFillsTheFirstPartAndTheFormIsKept)
{
    immobili(7);
    p.ClientDataSetSOGGETTI.Locate(QStringLiteral("IDUNICO"), rossi);
    // Mixed and lower case values are stored here, and the expectations below want them in
    // capitals, the e-mail address included.
    edit(p.ClientDataSetSOGGETTI, {{"TELEFONO", "333 1"},
                                   {"EMAIL", "maria@rossi.it"},
                                   {"TIPODOCCCF", "passaporto"},
                                   {"NUMDOCCCF", "YA123"},
                                   {"AUTDOCCCF", "questura di milano"},
                                   {"DATADOCCCF", QDate(2022, 1, 2)}});
    const QStringList v = compila(rossi);
    const QStringList attesi = {"ROSSI MARIA", "GENOVA", "15/03/1970",
                                "MILANO",      "MI",     "VIA VERDI N. 3"};
    for (int i = 0; i < attesi.size(); ++i)
        EXPECT_EQ(v[i + 1], attesi[i]) << i + 1;
    // The tax code is spread one character per position over 7 to 22, hence the join before
    // comparing.
    EXPECT_EQ(v.mid(7, 16).join(QString()), QStringLiteral("RSSMRA70C55D969X"));
    EXPECT_EQ(v.mid(23, 6), (QStringList{"333 1", "MARIA@ROSSI.IT", "PASSAPORTO", "YA123",
                                         "QUESTURA DI MILANO", "02/01/2022"}));
    // The company's twenty positions, 29 to 48, must stay empty for a person.
    EXPECT_EQ(v.mid(29, 20), QStringList(20, QString()));
    EXPECT_EQ(v.mid(49, 5), (QStringList{"ANNA NERI", "CARTA D'IDENTITÀ", "CA1234567", "04/05/2020",
                                         "COMUNE DI MILANO"}));
    // The first five properties of seven.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(v.mid(54 + 5 * i, 5),
                  (QStringList{"SAN DONATO MILANESE", "A", QString::number(i + 1),
                               QString::number(101 + i), "B"}))
            << i;
    // Row i of the properties starts at 54 + 5 * i, so the fifth ends at 78 and the place and date
    // follow directly. Properties six and seven have no position and are left out without a
    // message.
    EXPECT_EQ(v[79], QStringLiteral("MILANO, 15/03/2026"));

    // Kept among the editable forms, and opened from there.
    const QString atteso =
        QDir(CartellaModuliEditabili()).filePath(QStringLiteral("DELEGA PLANIMETRIE_0.PDF"));
    // Comparing the whole list also proves that exactly one file was opened.
    EXPECT_EQ(opener.files, QStringList{atteso});
    EXPECT_TRUE(QFileInfo::exists(atteso));
    // An editable form: the party's name is the first field's value.
    QPDF modulo;
    // QPDF takes a narrow file name, so the path is encoded the way Qt encodes names for the local
    // file system.
    modulo.processFile(QFile::encodeName(atteso).constData());
    QPDFObjectHandle campo = modulo.getRoot().getKey("/AcroForm").getKey("/Fields").getArrayItem(0);
    EXPECT_EQ(campo.getKey("/T").getUTF8Value(), "CAMPO1_0");
    EXPECT_EQ(campo.getKey("/V").getUTF8Value(), "ROSSI MARIA");
    EXPECT_TRUE(script.messages().isEmpty());
    // The second run finds the first form still there and must number its own file instead of
    // overwriting a form that the user may have edited.
    compila(rossi);
    EXPECT_EQ(
        opener.files.last(),
        QDir(CartellaModuliEditabili()).filePath(QStringLiteral("DELEGA PLANIMETRIE_0 (1).PDF")));
}

TEST_F(DelegaPlanimetrieTest, WithoutTheStudiosPlaceThePlaceAndDateBoxHoldsTheDate)
{
    immobili(1);
    // With the town blank the separator has to go too: "MILANO, 15/03/2026" becomes the bare date,
    // with no leading comma.
    EXPECT_EQ(compila(rossi, {{"LSEDELEG", ""}})[79], QStringLiteral("15/03/2026"));
}

TEST_F(DelegaPlanimetrieTest, ACompanyFillsTheSecondPart)
{
    immobili(2);
    const QStringList v = compila(verdi);
    // The mirror of the person's case: positions 1 to 28 stay empty.
    EXPECT_EQ(v.mid(1, 28), QStringList(28, QString()));
    EXPECT_EQ(v.mid(29, 4), (QStringList{"RAPPRESENTANTE LEGALE", "VERDI COSTRUZIONI S.R.L.",
                                         "ROMA", "VIA APPIA N. 100"}));
    // The company's number has 11 digits for 16 boxes, so it fills 33 to 43 and leaves 44 to 48
    // blank.
    EXPECT_EQ(v.mid(33, 16).join(QString()), QStringLiteral("01234567890"));
    EXPECT_EQ(v.mid(44, 5), QStringList(5, QString()));
    // The second property starts at 54 + 5 = 59. Two properties end at 63, so the 15 positions
    // from 64 to 78 must be blank.
    EXPECT_EQ(v[59], QStringLiteral("SAN DONATO MILANESE"));
    EXPECT_EQ(v.mid(64, 15), QStringList(15, QString()));
}

TEST_F(DelegaPlanimetrieTest, AMissingOrShortPositionsTableProducesNothing)
{
    const QString tabella = QDir(TestiPath).filePath(kTabella);
    TClientDataSet corta;
    // Dropping the last record leaves a well-formed table of 78 positions, which tests the count
    // check and not the file reading.
    corta.LoadFromFile(tabella);
    corta.Last();
    corta.Delete();
    corta.SaveToFile(tabella);
    // The order matters: the short table is tried first, because the second case deletes the file
    // for good.
    const struct {
        bool rimuovi;
        const char *parola;
    } casi[] = {{false, "78 posizioni"}, {true, "non esiste"}};
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.parola);
        if (caso.rimuovi)
            QFile::remove(tabella);
        // A fresh dialog service per case keeps the message count at one instead of adding up over
        // the loop.
        platform::ScriptedDialogService s;
        platform::ScopedDialogService guard(s);
        auto c = composizione(QDir(TestiPath).filePath(kModello));
        EXPECT_FALSE(c->ComponiDelegaPlanimetrie());
        ASSERT_EQ(s.messages().size(), 1);
        EXPECT_TRUE(s.messages()[0].message.text.contains(QString::fromUtf8(caso.parola)));
        EXPECT_TRUE(s.messages()[0].message.text.contains(kTabella));
    }
    // Checked after both cases: the refusal comes before the output folder is even created.
    EXPECT_TRUE(opener.files.isEmpty());
    EXPECT_FALSE(QDir(CartellaModuliEditabili()).exists());
}

TEST_F(DelegaPlanimetrieTest, AnyPdfBaseTextIsFilledFromTheSameTable)
{
    const QString altro = QDir(TestiPath).filePath(QStringLiteral("Modulo del comune.pdf"));
    // The same form under another name shows that the positions table is applied to a PDF whatever
    // its file is called.
    ASSERT_TRUE(QFile::copy(QDir(TestiPath).filePath(kModello), altro));
    auto c = composizione(altro);
    EXPECT_EQ(c->cCaptionSoggetti, QStringLiteral("Selezione soggetto"));
    EXPECT_TRUE(c->cxButtonSTAMPAClick());
    EXPECT_EQ(c->ClientDataSetPOSIZIONI.RecordCount(), kRecordDelegaPlanimetrie);
    ASSERT_EQ(opener.files.size(), 1);
    // The output name does not follow the base text: "Modulo del comune.pdf" still produces the
    // delegation's own file name.
    EXPECT_TRUE(opener.files[0].endsWith(QStringLiteral("/DELEGA PLANIMETRIE_0.PDF")));
}

// The PDF-form base text: the ticked party, the professional and the first
// five properties written into the positions table, then the form filled
// as an editable PDF.

#include "compose/componi_testi_base.h"

#include "compose/compila_modulo_pdf.h"
#include "compose/moduli_editabili.h"
#include "compose/posizioni_modulo.h"

#include "common/formato_italiano.h"
#include "common/global_settings.h"
#include "common/messaggi.h"
#include "platform/system/file_helpers.h"
#include "practice/document/pratica.h"
#include "practice/texts/scrittura_testi.h"

#include <QDir>

namespace
{

QString testo(const TDataSet &d, const char *campo)
{
    return fieldText(d, QLatin1String(campo));
}

// A missing date gives an empty text, which still uses up its position in the form.
QString dataCampo(const TDataSet &d, const char *campo)
{
    const TField *f = d.FieldByName(QLatin1String(campo));
    return f->IsNull() ? QString() : dateToTextItalian(f->AsDateTime().date());
}

// "Via Roma n. 3", or the street alone without a number.
QString indirizzo(const TDataSet &d, const char *via, const char *civico)
{
    const QString numero = testo(d, civico);
    return numero.isEmpty() ? testo(d, via) : testo(d, via) + QStringLiteral(" n. ") + numero;
}

// Each call writes the next positions of the table, so the order of the calls is the layout of the
// form and must not change. The person takes 12 single texts and 16 characters of tax code, 28
// positions, then skips the 20 reserved for a company: 48 in all, the same as scriviSocieta.
void scriviPersona(TDataSet &pos, const TDataSet &s)
{
    ImpostaStringa(pos, (testo(s, "COGNOME-RAGSOC") + u' ' + testo(s, "NOME")).trimmed());
    ImpostaStringa(pos, testo(s, "LDINAS"));
    ImpostaStringa(pos, dataCampo(s, "DDINAS"));
    ImpostaStringa(pos, testo(s, "LDIRES"));
    ImpostaStringa(pos, testo(s, "PDIRES"));
    ImpostaStringa(pos, indirizzo(s, "IDIRES", "NCIVICODIRES"));
    ImpostaCaratteri(pos, testo(s, "CODFIS"), 16);
    ImpostaStringa(pos, testo(s, "TELEFONO"));
    ImpostaStringa(pos, testo(s, "EMAIL"));
    ImpostaStringa(pos, testo(s, "TIPODOCCCF"));
    ImpostaStringa(pos, testo(s, "NUMDOCCCF"));
    ImpostaStringa(pos, testo(s, "AUTDOCCCF"));
    ImpostaStringa(pos, dataCampo(s, "DATADOCCCF"));
    ImpostaVuoti(pos, 20);
}

// The mirror of scriviPersona: it blanks the 28 positions of the person, then fills 4 texts and 16
// characters. Both must end on the same position, because the professional's data follow directly.
void scriviSocieta(TDataSet &pos, const TDataSet &s)
{
    ImpostaVuoti(pos, 28);
    ImpostaStringa(pos, QStringLiteral("rappresentante legale"));
    ImpostaStringa(pos, testo(s, "COGNOME-RAGSOC"));
    ImpostaStringa(pos, testo(s, "LSEDELEG"));
    ImpostaStringa(pos, indirizzo(s, "ISEDELEG", "NCIVICOSEDELEG"));
    // The VAT number has precedence; the tax code stands in when it is empty.
    const QString piva = testo(s, "PIVA");
    ImpostaCaratteri(pos, piva.isEmpty() ? testo(s, "CODFIS") : piva, 16);
}

} // namespace

bool TComponiTestiBase::ComponiDelegaPlanimetrie()
{
    TPratica &pratica = *fPraticaForm;
    const QString cTabella =
        QDir(TestiPath).filePath(QString::fromUtf16(kPosizioniDelegaPlanimetrie));
    ClientDataSetPOSIZIONI.Close();
    if (!CaricaPosizioni(ClientDataSetPOSIZIONI, cTabella))
        return false;
    // Checked before anything is written, because the values are placed by counting positions and
    // a shorter table could not take them all. A longer table is accepted.
    if (ClientDataSetPOSIZIONI.RecordCount() < kRecordDelegaPlanimetrie) {
        MessaggioErrore(QStringLiteral("La tabella delle posizioni \"%1\" ha %2 posizioni invece "
                                       "di %3: impossibile compilare il modulo")
                            .arg(QDir::toNativeSeparators(ClientDataSetPOSIZIONI.FileName))
                            .arg(ClientDataSetPOSIZIONI.RecordCount())
                            .arg(kRecordDelegaPlanimetrie));
        return false;
    }
    // The writing order depends on this index: row by row, and by column within a row.
    ClientDataSetPOSIZIONI.SetIndexFieldNames(QStringLiteral("RIGA;COLONNA"));
    SvuotaStringhe(ClientDataSetPOSIZIONI);
    TDataSet &pos = ClientDataSetPOSIZIONI;

    TClientDataSet &soggetti = pratica.ClientDataSetSOGGETTI;
    // The form has room for one party, so only the first ticked item is used.
    const auto voce = std::find_if(cxCheckListBoxSOGGETTI.begin(), cxCheckListBoxSOGGETTI.end(),
                                   [](const VoceSoggetto &v) { return v.lSpuntato; });
    // Locate makes the party the current record, which is the one the two writers read.
    if (voce != cxCheckListBoxSOGGETTI.end() &&
        soggetti.Locate(QStringLiteral("IDUNICO"), voce->nTag)) {
        if (testo(soggetti, "NATURA") == QLatin1String("PERSONA FISICA"))
            scriviPersona(pos, soggetti);
        else
            scriviSocieta(pos, soggetti);
    }

    const TDataSet &studio = ClientDataSetINTESTAZIONE;
    ImpostaStringa(pos, testo(studio, "NOME"));
    ImpostaStringa(pos, testo(studio, "TIPODOCCCF"));
    ImpostaStringa(pos, testo(studio, "NUMDOCCCF"));
    // Here the date of the document comes before the issuing authority, the reverse of the order
    // in scriviPersona.
    ImpostaStringa(pos, dataCampo(studio, "DATADOCCCF"));
    ImpostaStringa(pos, testo(studio, "AUTDOCCCF"));

    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    const QString comune = testo(pratica.ClientDataSetDATI, "COMUNE");
    int scritti = 0;
    // At most five properties are written, five positions each, and the practice's single
    // municipality is repeated on every row. The loop moves the current record of the properties
    // table.
    for (immobili.First(); !immobili.Eof() && scritti < 5; immobili.Next(), ++scritti) {
        ImpostaStringa(pos, comune);
        ImpostaStringa(pos, testo(immobili, "SEZIONE"));
        ImpostaStringa(pos, testo(immobili, "FOGLIO"));
        ImpostaStringa(pos, testo(immobili, "MAPPALE"));
        ImpostaStringa(pos, testo(immobili, "SUB"));
    }
    // Fills the unused rows so that place and date land on their own position: two properties
    // leave 5 * (5 - 2) = 15 blanks, five leave none.
    ImpostaVuoti(pos, 5 * (5 - scritti));
    // Without the studio's place the date stands alone, with no comma before it.
    const QString cLuogo = testo(studio, "LSEDELEG");
    ImpostaStringa(pos, (cLuogo.isEmpty() ? QString() : cLuogo + QStringLiteral(", ")) +
                            dateToTextItalian(cxDateEditDATASTAMPA));

    const QString cNome = QStringLiteral("DELEGA PLANIMETRIE");
    // When the form cannot be filled the method stops here, and there is no file to keep.
    if (!CompilaModuloPDF(pos, cFileName, cNome, 0, true, 1, false))
        return false;
    // An editable form is the user's to fill in and keep: it leaves the
    // folder that every form print empties.
    return ConservaModuloEditabile(
        QDir(CartellaModuliPDF()).filePath(cNome + QStringLiteral("_0.PDF")), true);
}

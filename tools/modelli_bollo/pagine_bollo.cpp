#include "pagine_bollo.h"

#include "contracts/foglio_bollo.h"

#include <QStringList>

namespace
{

using namespace foglio_bollo;

// The body begins one pitch above the first rule, lowered by the room that
// an exact 10 mm line leaves below the baseline of a print size of 10 to 12
// points, so that text line n sits half a millimetre above rule n.
constexpr double kInizioTesto = RigaFincatura(0) - 10 + 1.5;
// The header that carries the rules: as low as LibreOffice allows, and the
// rest of the top margin kept as its spacing, so that the body begins at
// kInizioTesto in LibreOffice and in Word alike.
constexpr double kMargineAlto = 10, kAltezzaIntestazione = 1;
// 25 lines of 10 mm fit, with a little room for rounding.
constexpr double kMargineBasso = kAltezzaPagina - kInizioTesto - kRighe * 10 - 0.2;

QString mm(double valore)
{
    return QString::number(valore, 'f', 2) + QStringLiteral("mm");
}

QString linea(double x1, double y1, double x2, double y2)
{
    return QStringLiteral("<draw:line draw:style-name=\"fr\" text:anchor-type=\"paragraph\" "
                          "draw:z-index=\"0\" svg:x1=\"%1\" svg:y1=\"%2\" svg:x2=\"%3\" "
                          "svg:y2=\"%4\"/>")
        .arg(mm(x1), mm(y1), mm(x2), mm(y2));
}

// The header of one side of the sheet: its rules and margin lines, or
// nothing on plain paper.
QString intestazione(const ModelloBollo &modello, int lato)
{
    QString righe;
    if (modello.lFincature) {
        for (const double x : {kMargineSinistro[lato], kMargineDestro[lato]})
            righe += linea(x, 0, x, kAltezzaPagina);
        for (int i = 0; i < kRighe; ++i)
            righe += linea(0, RigaFincatura(i), kLarghezzaPagina, RigaFincatura(i));
    }
    return QStringLiteral("<text:p text:style-name=\"Header\">") + righe +
           QStringLiteral("</text:p>");
}

} // namespace

const std::vector<ModelloBollo> &ModelliBollo()
{
    static const std::vector<ModelloBollo> modelli = {
        {QStringLiteral("usobollo.dot"), true, true, false},
        {QStringLiteral("nousobollo.dot"), false, true, false},
        {QStringLiteral("usobolloa4.dot"), true, false, false},
        {QStringLiteral("nousobolloa4.dot"), false, false, false},
        // The office suite's document indents its paragraphs to the text area.
        {QStringLiteral("usobollo.stw"), true, false, true},
    };
    return modelli;
}

QString DocumentoBollo(const ModelloBollo &modello)
{
    const double sinistro = modello.lTestoPieno ? 0 : kTestoSinistro[0];
    const double destro = modello.lTestoPieno ? 0 : MargineDestroTesto(0);
    QString testo =
        QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls>
 <style:font-face style:name="Liberation Serif" svg:font-family="'Liberation Serif'" style:font-family-generic="roman" style:font-pitch="variable"/>
</office:font-face-decls>
<office:styles>
 <style:default-style style:family="paragraph">
  <style:paragraph-properties fo:orphans="0" fo:widows="0"/>
  <style:text-properties style:font-name="Liberation Serif" fo:font-size="12pt" fo:language="it" fo:country="IT"/>
 </style:default-style>
 <style:style style:name="Standard" style:family="paragraph">
  <style:paragraph-properties fo:line-height="10mm" fo:margin-top="0mm" fo:margin-bottom="0mm" fo:orphans="0" fo:widows="0" fo:text-align="justify"/>
 </style:style>
 <style:style style:name="Header" style:family="paragraph" style:parent-style-name="Standard">
  <style:paragraph-properties fo:line-height="%1"/>
  <style:text-properties fo:font-size="1pt"/>
 </style:style>
</office:styles>
<office:automatic-styles>
 <style:style style:name="fr" style:family="graphic">
  <style:graphic-properties draw:stroke="solid" svg:stroke-width="0.2mm" svg:stroke-color="#000000" style:wrap="run-through" style:run-through="background" style:vertical-pos="from-top" style:vertical-rel="page" style:horizontal-pos="from-left" style:horizontal-rel="page"/>
 </style:style>
 <style:page-layout style:name="pm1" style:page-usage="%2">
  <style:page-layout-properties fo:page-width="%3" fo:page-height="%4" fo:margin-top="%5" fo:margin-bottom="%6" fo:margin-left="%7" fo:margin-right="%8"/>
  <style:header-style><style:header-footer-properties fo:min-height="%1" fo:margin-bottom="%9" style:dynamic-spacing="false"/></style:header-style>
 </style:page-layout>
</office:automatic-styles>
<office:master-styles>
 <style:master-page style:name="Standard" style:page-layout-name="pm1">
)")
            .arg(mm(kAltezzaIntestazione),
                 modello.lAlterne ? QStringLiteral("mirrored") : QStringLiteral("all"),
                 mm(kLarghezzaPagina), mm(kAltezzaPagina), mm(kMargineAlto), mm(kMargineBasso),
                 mm(sinistro), mm(destro), mm(kInizioTesto - kMargineAlto - kAltezzaIntestazione));
    testo += QStringLiteral("  <style:header>") + intestazione(modello, 0) +
             QStringLiteral("</style:header>\n");
    if (modello.lAlterne)
        testo += QStringLiteral("  <style:header-left>") + intestazione(modello, 1) +
                 QStringLiteral("</style:header-left>\n");
    testo += QStringLiteral(R"( </style:master-page>
</office:master-styles>
<office:body><office:text><text:p text:style-name="Standard"/></office:text></office:body>
</office:document>
)");
    return testo;
}

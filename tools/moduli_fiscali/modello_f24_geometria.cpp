// The F24: one copy of the form per page, three copies. One drawing, two
// sequences: the printable one, a position per box or comb cell, and the
// editable one, a form field per value, whose names give the fields their
// roles (amounts, totals, balances).

#include "moduli_fiscali.h"

#include <functional>

namespace
{

constexpr double kAltezza = 5.0, kCella = 4.0;
constexpr double kPasso = 5.3;     // from one row of a section to the next
constexpr double kPrimaRiga = 6.5; // from a section's heading to its first row
constexpr double kDebito = 102, kCredito = 131, kSegno = 161, kSaldo = 167;
constexpr double kImporto = 18; // width of an amount's integer part

QString nome(const QString &sezione, const char *suffisso)
{
    return sezione + QLatin1String(suffisso);
}

// One section: its heading (none for a section that goes on another's), `righe` rows of its own
// columns followed by the amounts in debit and credit, and its totals row with the balance and its
// sign. `testaTotali` draws what the totals row holds before the totals.
void sezione(Foglio &f, double &y, const QString &sezione, const QString &titolo,
             const char *lettere, int righe, const std::function<void(double, bool)> &colonne,
             const std::function<void(double)> &testaTotali = {}, bool didascalieTotali = false)
{
    double r = y;
    if (!titolo.isEmpty()) {
        f.quadro(y, {}, titolo);
        r += kPrimaRiga;
    }
    for (int j = 0; j < righe; ++j, r += kPasso) {
        const bool prima = j == 0;
        colonne(r, prima);
        const QString n = QString::number(j + 1);
        f.importo(kDebito, r, kImporto,
                  prima ? QStringLiteral("Importi a debito versati") : QString(),
                  sezione + QStringLiteral("-ADDENDO-DEBITO-") + n);
        f.importo(kCredito, r, kImporto,
                  prima ? QStringLiteral("Importi a credito compensati") : QString(),
                  sezione + QStringLiteral("-ADDENDO-CREDITO-") + n);
    }
    if (didascalieTotali)
        r += 2.5;
    if (testaTotali)
        testaTotali(r);
    // The model names each section's totals with its own two letters: A and
    // B for the Erario, C and D for the INPS, and so on.
    const QChar debito = QLatin1Char(lettere[0]), credito = QLatin1Char(lettere[1]);
    f.scritta(kDebito - 1, r + 1, QStringLiteral("TOTALE ") + debito, 5.5, true, 2);
    // The credit letter between the credit total's decimals and the sign.
    f.scritta(kSegno - 1.6, r + 1, QString(credito), 5.5, true, 1);
    const auto d = [didascalieTotali](const QString &testo) {
        return didascalieTotali ? testo : QString();
    };
    f.importo(kDebito, r, kImporto, {}, nome(sezione, "-TOTALE-DEBITI"));
    f.importo(kCredito, r, kImporto, {}, nome(sezione, "-TOTALE-CREDITI"));
    f.nascosto(nome(sezione, "-TOTALE-CREDITI-HIDE"));
    f.pettine(kSegno, r, 1, d(QStringLiteral("+/-")), nome(sezione, "-SEGNOSALDO"));
    f.importo(kSaldo, r, kImporto + 5,
              QStringLiteral("SALDO (%1-%2)").arg(debito).arg(credito), nome(sezione, "-SALDO"));
    y = r + 5.5;
}

QString c(bool prima, const char *testo)
{
    return prima ? QString::fromUtf8(testo) : QString();
}

} // namespace

GeometriaModulo GeometriaModelloF24()
{
    GeometriaModulo g;
    g.correzione = {-0.5, -2.5};
    g.fontSize = -1;
    Foglio f(g, 1, kAltezza, kCella, true);
    f.nascosto(QStringLiteral("NEGATIVO"));
    f.scritta(10, 10, QStringLiteral("Mod. F24"), 13, true);
    f.scritta(42, 8, QStringLiteral("MODELLO DI PAGAMENTO UNIFICATO"), 7.5, true);
    f.scritta(42, 11.5, QStringLiteral("PER L'ACCREDITO ALLA TESORERIA COMPETENTE"), 6, false);
    f.scritta(200, 8.5, QStringLiteral("AGENZIA DELLE ENTRATE"), 7.5, true, 2);

    f.testo(10, 18, 80, QStringLiteral("DELEGA IRREVOCABILE A:"));
    f.testo(92, 18, 60, QStringLiteral("AGENZIA"));
    f.testo(154, 18, 16, QStringLiteral("PROV."));

    f.quadro(25, {}, QStringLiteral("CONTRIBUENTE"));
    f.pettine(10, 32, 16, QStringLiteral("CODICE FISCALE"));
    f.spunta(80, 32,
             QStringLiteral("Barrare in caso di anno d'imposta non coincidente con "
                            "l'anno solare"));
    f.scritta(200, 36, QStringLiteral("DATI ANAGRAFICI"), 5.5, true, 2);
    f.testo(10, 40, 70, QStringLiteral("Cognome, denominazione o ragione sociale"));
    f.testo(82, 40, 50, QStringLiteral("Nome"));
    f.pettine(134, 40, 8, QStringLiteral("Data di nascita"));
    f.pettine(168, 40, 1, QStringLiteral("Sesso"));
    f.testo(10, 48, 50, QStringLiteral("Comune (o Stato estero) di nascita"));
    f.pettine(62, 48, 2, QStringLiteral("Prov."));
    f.testo(72, 48, 50, QStringLiteral("DOMICILIO FISCALE: comune"));
    f.pettine(124, 48, 2, QStringLiteral("Prov."));
    f.testo(134, 48, 66, QStringLiteral("Via e numero civico"));
    f.pettine(10, 56, 16,
              QStringLiteral("CODICE FISCALE del coobbligato, erede, genitore, tutore o curatore "
                             "fallimentare"));
    f.pettine(110, 56, 2, QStringLiteral("Codice identificativo"));

    double y = 63;
    sezione(
        f, y, QStringLiteral("ERARIO"), QStringLiteral("SEZIONE ERARIO"), "AB", 6,
        [&f](double r, bool prima) {
            f.numero(50, r, 16, c(prima, "Codice tributo"));
            f.numero(68, r, 16, c(prima, "Rateaz./reg./mese"));
            f.numero(86, r, 14, c(prima, "Anno di rif."));
        },
        [&f](double r) {
            f.pettine(10, r, 3, QStringLiteral("Codice ufficio"));
            f.pettine(24, r, 11, QStringLiteral("Codice atto"));
        },
        true);
    sezione(f, y, QStringLiteral("INPS"), QStringLiteral("SEZIONE INPS"), "CD", 4,
            [&f](double r, bool prima) {
                f.testo(10, r, 10, c(prima, "Cod. sede"));
                f.testo(22, r, 10, c(prima, "Causale"));
                f.testo(34, r, 22, c(prima, "Matricola INPS"));
                f.numero(58, r, 7, c(prima, "Da mm/aaaa"));
                f.numero(66, r, 10);
                f.numero(79, r, 7, c(prima, "A mm/aaaa"));
                f.numero(87, r, 11);
            });
    sezione(f, y, QStringLiteral("REGIONI"), QStringLiteral("SEZIONE REGIONI"), "EF", 4,
            [&f](double r, bool prima) {
                f.pettine(10, r, 2, c(prima, "Cod. regione"));
                f.numero(26, r, 16, c(prima, "Codice tributo"));
                f.numero(44, r, 16, c(prima, "Rateazione"));
                f.numero(62, r, 14, c(prima, "Anno di rif."));
            });
    sezione(
        f, y, QStringLiteral("ICI"), QStringLiteral("SEZIONE IMU E ALTRI TRIBUTI LOCALI"), "GH", 4,
        [&f](double r, bool prima) {
            f.pettine(10, r, 4, c(prima, "Cod. ente"));
            for (int i = 0; i < 4; ++i)
                f.spunta(28 + i * 5, r);
            if (prima)
                f.caption(28, r, QStringLiteral("R  V  A  S"));
            f.numero(49, r, 8, c(prima, "N. imm."));
            f.numero(59, r, 14, c(prima, "Cod. tributo"));
            f.numero(75, r, 12, c(prima, "Rateaz."));
            f.numero(89, r, 10, c(prima, "Anno"));
        },
        [&f](double r) {
            f.scritta(54, r + 1, QStringLiteral("Detrazione"), 5.5, false, 2);
            f.importo(55, r, kImporto);
        });
    // INAIL and the other bodies share the model's last section.
    f.quadro(y, {}, QStringLiteral("SEZIONE ALTRI ENTI PREVIDENZIALI E ASSICURATIVI"));
    y += 4.5;
    sezione(f, y, QStringLiteral("INAIL"), QStringLiteral("INAIL"), "IL", 3,
            [&f](double r, bool prima) {
                f.testo(10, r, 12, c(prima, "Cod. sede"));
                f.testo(24, r, 22, c(prima, "Codice ditta"));
                f.numero(48, r, 8, c(prima, "C.C."));
                f.testo(58, r, 24, c(prima, "Numero di riferimento"));
                f.numero(84, r, 14, c(prima, "Causale"));
            });
    const double ente = y + 1;
    f.pettine(10, ente, 4, QStringLiteral("Codice ente"));
    y = ente + kPasso + 2.5;
    sezione(f, y, QStringLiteral("ALTRI"), QString(), "MN", 2, [&f](double r, bool prima) {
        f.numero(10, r, 12, c(prima, "Causale"));
        f.numero(24, r, 12, c(prima, "Cod. sede"));
        f.testo(38, r, 20, c(prima, "Posizione"));
        f.numero(60, r, 7, c(prima, "Da mm/aaaa"));
        f.numero(68, r, 10);
        f.numero(80, r, 7, c(prima, "A mm/aaaa"));
        f.numero(88, r, 10);
    });

    y += 2.5;
    f.importo(kSaldo, y, kImporto + 5, QStringLiteral("SALDO FINALE - EURO"),
              QStringLiteral("SALDO-FINALE"));

    // Beside the final balance, the payment: its date and the bank that
    // takes it, and the account it debits by its IBAN, which replaced the
    // account, ABI and CAB boxes.
    f.quadro(y, {},
             QStringLiteral("ESTREMI DEL VERSAMENTO (DA COMPILARE A CURA DI BANCA/POSTE/AGENTE "
                            "DELLA RISCOSSIONE)"),
             10, 160);
    const double estremi = y + kPrimaRiga + 3.5;
    f.pettine(10, estremi, 8, QStringLiteral("DATA (giorno mese anno)"));
    f.scritta(48, estremi - kAltezza / 2 - 3.4,
              QStringLiteral("CODICE BANCA/POSTE/AGENTE DELLA RISCOSSIONE"), 5.5);
    f.testo(48, estremi, 30, QStringLiteral("AZIENDA"));
    f.testo(80, estremi, 24, QStringLiteral("CAB/SPORTELLO"));
    const double addebito = estremi + 8.5;
    f.pettine(10, addebito, 27, QStringLiteral("Autorizzo addebito su conto corrente codice IBAN"));
    f.scritta(126, addebito + 1, QStringLiteral("FIRMA"), 6.5, true);
    f.linea(138, addebito + 1.5, 200, addebito + 1.5);

    g.pagine.resize(3, g.pagine[0]);
    const QString copie[] = {QStringLiteral("COPIA PER LA BANCA O LA POSTA"),
                             QStringLiteral("COPIA PER IL SOGGETTO CHE EFFETTUA IL VERSAMENTO"),
                             QStringLiteral("COPIA PER L'UFFICIO")};
    for (int p = 0; p < 3; ++p)
        g.pagine[size_t(p)].scritte.push_back({QPointF(200, 12.5), copie[p], 6, true, 2});
    return g;
}

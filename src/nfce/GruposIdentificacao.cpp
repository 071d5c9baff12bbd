// The note's version, identification (B), issuer (C), authorised XML reader (GA) and recipient
// (E), from the settings, the company record and the sale's customer.

#include "nfce/MontaNFCe.h"

#include "base/ConfiguracaoNFe.h"
#include "base/Contexto.h"
#include "base/Relogio.h"
#include "base/AmbienteNFCe.h"
#include "nfce/ConversorNFCe.h"

#include <cmath>

namespace lumivo::Funcoes_NFCe {

namespace {

// The characters typed around the digits of a document, a postal code and a phone.
QString semCaracteres(QString texto, const QString& caracteres) {
    // Each listed character is removed wherever it stands, not only at the ends, and anything not
    // listed stays. With limpaCep, "01.001-000" becomes "01001000".
    for (const QChar c : caracteres)
        texto.remove(c);
    return texto;
}
QString limpaDocumento(const QString& t) { return semCaracteres(t, QStringLiteral("./-")); }
QString limpaCep(const QString& t) { return semCaracteres(t, QStringLiteral(".-")); }
// The space is in this set because a phone is typed with one after the area code: "(11) 3333-4444"
// becomes "1133334444".
QString limpaFone(const QString& t) { return semCaracteres(t, QStringLiteral("()- ")); }

const QString JustificativaContingencia =
    QStringLiteral("NFC-e emitida em modo contingência devido a problemas tecnicos");

} // namespace

// Renders the recorded steps as text, one line per step in the order they were added, without
// driving a converter. Part steps carry the part's name, as in "IncluirParte YA".
QStringList CamposNFCe::texto() const {
    QStringList t;
    for (const Passo& p : m_passos) {
        // There is no default branch, so a new Operacao needs a case both here and in aplica, or
        // its steps would be passed over.
        switch (p.operacao) {
        case Operacao::Campo: t << p.texto; break;
        case Operacao::NovoItem: t << QStringLiteral("NovoItem"); break;
        case Operacao::FechaItem: t << QStringLiteral("FechaItem"); break;
        case Operacao::IncluirParte: t << QStringLiteral("IncluirParte ") + p.texto; break;
        case Operacao::SalvarParte: t << QStringLiteral("SalvarParte ") + p.texto; break;
        }
    }
    return t;
}

// Replays the steps on the converter in recorded order. The order carries meaning: the fields
// between NovoItem and FechaItem belong to that item, and those between IncluirParte and
// SalvarParte to that part. The list itself is not changed.
void CamposNFCe::aplica(ConversorNFCe& conversor) const {
    for (const Passo& p : m_passos) {
        switch (p.operacao) {
        case Operacao::Campo: conversor.SetCampo(p.texto); break;
        case Operacao::NovoItem: conversor.NovoItem(); break;
        case Operacao::FechaItem: conversor.FechaItem(); break;
        case Operacao::IncluirParte: conversor.IncluirParte(p.texto); break;
        case Operacao::SalvarParte: conversor.SalvarParte(p.texto); break;
        }
    }
}

void Grupo_Ide(Contexto& ctx, CamposNFCe& c) {
    const EstadoGlobal& g = *ctx.g;
    // The time is taken in g.FusoHorario because dhEmi_B09 appends that same string as its offset.
    // Using another zone here would make the note state a different instant.
    const QDateTime agora = Funcoes_Genericas::NoFusoHorario(ctx.relogio->agora(), g.FusoHorario);
    c.campo(QStringLiteral("versao_A02=4.00"));
    c.campo(QStringLiteral("cUF_B02=") + g.EmitenteCodigoUF);
    c.campo(QStringLiteral("natOp_B04=") + g.DescricaoCFOP);
    c.campo(QStringLiteral("mod_B06=65"));
    c.campo(QStringLiteral("serie_B07=") + g.SerieNFCe);
    // Rounded to a whole number so that the text has no decimals or exponent: 123.0 gives "123".
    c.campo(QStringLiteral("nNF_B08=") + QString::number(std::llround(g.NumeroNFCe)));
    c.campo(QStringLiteral("dhEmi_B09=") + agora.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + g.FusoHorario);
    c.campo(QStringLiteral("tpNF_B11=1"));
    // A consumer note is an operation inside the state whatever the customer's address.
    c.campo(QStringLiteral("idDest_B11a=1"));
    c.campo(QStringLiteral("cMunFG_B12=") + g.EmitenteCodigoMunicipio);
    c.campo(QStringLiteral("tpImp_B21=4"));
    // Zero is normal emission; every other value goes out as off-line contingency (9), which also
    // needs its start time and reason. DataHoraContingencia is copied as it stands, so it must
    // already be set in the layout's format.
    if (g.TipoEmissaoNFCe == 0) {
        c.campo(QStringLiteral("tpEmis_B22=1"));
    } else {
        c.campo(QStringLiteral("tpEmis_B22=9"));
        c.campo(QStringLiteral("dhCont_B28=") + g.DataHoraContingencia);
        c.campo(QStringLiteral("xJust_B29=") + JustificativaContingencia);
    }
    c.campo(QStringLiteral("tpAmb_B24=%1").arg(TpAmb(g.AmbienteNFCe)));
    c.campo(QStringLiteral("finNFe_B25=1"));
    c.campo(QStringLiteral("indFinal_B25a=1"));
    c.campo(QStringLiteral("indPres_B25b=1"));
    c.campo(QStringLiteral("procEmi_B26=0"));
    c.campo(QStringLiteral("verProc_B27=000"));
}

void Grupo_Emitente(Contexto& ctx, CamposNFCe& c) {
    const EstadoGlobal& g = *ctx.g;
    c.campo(QStringLiteral("CNPJ_C02=") + g.EmitenteCNPJ);
    c.campo(QStringLiteral("xNome_C03=") + g.EmitenteRazaoSocial);
    if (!g.EmitenteNomeFantasia.trimmed().isEmpty())
        c.campo(QStringLiteral("xFant_C04=") + g.EmitenteNomeFantasia);
    // The complement joins the street in one field, separated by a space: "Rua A" and "Sala 2"
    // give "Rua A Sala 2".
    QString logradouro = g.EmitenteEndereco;
    if (!g.EmitenteComplemento.trimmed().isEmpty())
        logradouro += QLatin1Char(' ') + g.EmitenteComplemento;
    c.campo(QStringLiteral("xLgr_C06=") + logradouro);
    c.campo(QStringLiteral("nro_C07=") + g.EmitenteNumero);
    c.campo(QStringLiteral("xBairro_C09=") + g.EmitenteBairro);
    c.campo(QStringLiteral("cMun_C10=") + g.EmitenteCodigoMunicipio);
    c.campo(QStringLiteral("xMun_C11=") + g.EmitenteCidade);
    c.campo(QStringLiteral("UF_C12=") + g.EmitenteUF);
    // The layout takes digits only, as typed in the company record they may carry a mask.
    c.campo(QStringLiteral("CEP_C13=") + limpaCep(g.EmitenteCEP));
    c.campo(QStringLiteral("cPais_C14=1058"));
    c.campo(QStringLiteral("xPais_C15=BRASIL"));
    c.campo(QStringLiteral("fone_C16=") + limpaFone(g.EmitenteFone));
    if (!g.EmitenteIE.trimmed().isEmpty())
        c.campo(QStringLiteral("IE_C17=") + g.EmitenteIE);
    // The item group checks this same regime against each item's tax code and refuses the note
    // when they do not match.
    c.campo(QStringLiteral("CRT_C21=%1").arg(g.CodigoRegimeTributario));
    // At most one reader is written: the CNPJ wins when both are filled, and with neither the
    // group is left out.
    if (!g.ContadorCNPJ.trimmed().isEmpty())
        c.campo(QStringLiteral("CNPJ_GA02=") + g.ContadorCNPJ);
    else if (!g.ContadorCPF.trimmed().isEmpty())
        c.campo(QStringLiteral("CPF_GA03=") + g.ContadorCPF);
}

void Grupo_Destinatario(Contexto& ctx, CamposNFCe& c) {
    EstadoGlobal& g = *ctx.g;
    // A sale without a document has an unidentified consumer: no recipient field is written and
    // the customer data stays untouched.
    if (g.ConsumidorDocumento.isEmpty())
        return;
    // The cleaned values are written back to the global state, so code that reads them after this
    // call gets them without the mask.
    g.ConsumidorDocumento = limpaDocumento(g.ConsumidorDocumento);
    g.ConsumidorCEP = limpaCep(g.ConsumidorCEP);
    g.ConsumidorFone = limpaFone(g.ConsumidorFone);
    // The length is only meaningful after the cleaning: a masked CPF such as "123.456.789-09" has
    // 14 characters, as many as a bare CNPJ, and 11 once cleaned. Any length other than 11 goes
    // out as a CNPJ.
    c.campo((g.ConsumidorDocumento.size() == 11 ? QStringLiteral("CPF_E03=") : QStringLiteral("CNPJ_E02=")) +
            g.ConsumidorDocumento);
    c.campo(QStringLiteral("xNome_E04=") + g.ConsumidorNome);
    c.campo(QStringLiteral("xLgr_E06=") + g.ConsumidorEndereco);
    c.campo(QStringLiteral("nro_E07=") + g.ConsumidorNumero);
    c.campo(QStringLiteral("xCpl_E08=") + g.ConsumidorComplemento);
    c.campo(QStringLiteral("xBairro_E09=") + g.ConsumidorBairro);
    c.campo(QStringLiteral("cMun_E10=") + g.ConsumidorCodigoMunicipio);
    c.campo(QStringLiteral("xMun_E11=") + g.ConsumidorCidade);
    c.campo(QStringLiteral("UF_E12=") + g.ConsumidorUF);
    c.campo(QStringLiteral("CEP_E13=") + g.ConsumidorCEP);
    c.campo(QStringLiteral("cPais_E14=1058"));
    c.campo(QStringLiteral("xPais_E15=BRASIL"));
    c.campo(QStringLiteral("fone_E16=") + g.ConsumidorFone);
    // 9 marks a recipient who is not an ICMS contributor, so no state registration is written with
    // it.
    c.campo(QStringLiteral("indIEDest_E16a=9"));
}

// The groups append to the same list in layout order. Only the last one can refuse, and by then
// the earlier fields are already in campos, so the result must be checked before the list is
// applied.
ResultadoOperacao MontaNFCe(Contexto& ctx, CamposNFCe& campos) {
    Grupo_Ide(ctx, campos);
    Grupo_Emitente(ctx, campos);
    Grupo_Destinatario(ctx, campos);
    return Grupo_Itens_Totais_Pagamentos(ctx, campos);
}

} // namespace lumivo::Funcoes_NFCe

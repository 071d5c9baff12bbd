/*
 * Builds the field lists of a consumer note and feeds them to a ConversorNFCe in the order the
 * emission would. The free functions each return one group of "name_ID=value" texts, and FluxoBase
 * joins them into a complete sale that a test can then edit with troca, remove or Contingencia.
 * Nothing reaches the converter until aplica runs, so edits to the struct must come first.
 * embaralhado gives a copy holding the same fields in another order and leaves the source as it
 * was.
 */
#pragma once
// Field streams as the emission hands them to the converter: identification, issuer and
// recipient, then the items, the totals, the payments and the closing fields, each a
// "name_ID=value" text. The variations cover the tax rows, fuels, payment codes, recipients and
// contingency.

#include "nfce/ConversorNFCe.h"

#include <QStringList>

#include <algorithm>
#include <random>
#include <vector>

namespace lumivo::teste {

inline const QString kCscTeste = QStringLiteral("A1B2C3D4E5F6A1B2C3D4E5F6A1B2C3D4E5F6");

// The lists mirror the converter's nesting: inicio, totais and fim hold fields of the note itself,
// while each entry of itens and pagamentos is one group that aplica opens and closes around its
// fields.
struct FluxoNFCe {
    QStringList inicio;
    std::vector<QStringList> itens;
    QStringList totais;
    std::vector<QStringList> pagamentos;
    QStringList fim;

    // NovaNota comes first so that the fields land in a fresh note. Each item's fields must fall
    // between NovoItem and FechaItem, and each payment's between IncluirParte and SalvarParte with
    // the same "YA" name, since the texts themselves carry nothing that says which item or payment
    // they belong to.
    void aplica(ConversorNFCe& c) const {
        c.NovaNota();
        for (const QString& f : inicio)
            c.SetCampo(f);
        for (const QStringList& item : itens) {
            c.NovoItem();
            for (const QString& f : item)
                c.SetCampo(f);
            c.FechaItem();
        }
        for (const QString& f : totais)
            c.SetCampo(f);
        for (const QStringList& p : pagamentos) {
            c.IncluirParte(QStringLiteral("YA"));
            for (const QString& f : p)
                c.SetCampo(f);
            c.SalvarParte(QStringLiteral("YA"));
        }
        for (const QString& f : fim)
            c.SetCampo(f);
    }

    // Replaces the field with that "name_ID=" wherever it is, or removes it.
    void troca(const QString& chave, const QString& valor) { muda(chave, &valor); }
    // A null pointer, not an empty text, is what asks muda to remove. troca with an empty value
    // therefore keeps the field as "name_ID=", the way the recipient lists send blanks.
    void remove(const QString& chave) { muda(chave, nullptr); }

    // The same fields in another order: each list shuffled, the items' order too (their
    // numbers place them), and the note's fields spread between before and after the items.
    FluxoNFCe embaralhado(unsigned semente) const {
        // Seeding the generator from the argument makes the order repeatable, so a failing seed
        // can be run again.
        std::mt19937 g(semente);
        FluxoNFCe e = *this;
        QStringList nota = inicio + totais + fim;
        std::shuffle(nota.begin(), nota.end(), g);
        // The first half goes before the items and the rest after them; with an odd count the
        // extra field falls in fim. totais is emptied because its fields are already in nota and
        // would otherwise be sent twice.
        e.inicio = nota.mid(0, nota.size() / 2);
        e.totais = {};
        e.fim = nota.mid(nota.size() / 2);
        for (QStringList& l : e.itens)
            std::shuffle(l.begin(), l.end(), g);
        // Only the items change places, as nItem_H02 travels with each. The payments keep their
        // sequence, with just the fields inside each one shuffled.
        std::shuffle(e.itens.begin(), e.itens.end(), g);
        for (QStringList& l : e.pagamentos)
            std::shuffle(l.begin(), l.end(), g);
        return e;
    }

private:
    // Every list is searched and every match changed, so a key present in each item, such as
    // "CFOP_I08", changes in all of them. A key found nowhere is no error and adds nothing: a new
    // field has to be appended to a list by hand.
    void muda(const QString& chave, const QString* valor) {
        const auto em = [&](QStringList& l) {
            for (qsizetype i = 0; i < l.size(); ++i)
                if (l[i].startsWith(chave + u'=')) {
                    // The match includes the '=', so a key cannot hit a longer one that starts the
                    // same: "vUnCom_I10" leaves "vUnCom_I10a=10.00000" alone. After a removal the
                    // next field slides into position i, and the step back makes the loop look at
                    // it too; the signed index allows -1 when the first field goes.
                    if (valor)
                        l[i] = chave + u'=' + *valor;
                    else
                        l.removeAt(i--);
                }
        };
        em(inicio);
        em(totais);
        em(fim);
        for (QStringList& l : itens)
            em(l);
        for (QStringList& l : pagamentos)
            em(l);
    }
};

inline QStringList IdentificacaoEmitente() {
    return {
        "versao_A02=4.00", "cUF_B02=35", "natOp_B04=VENDA DE MERCADORIA", "mod_B06=65", "serie_B07=1",
        "nNF_B08=1234", "dhEmi_B09=2026-12-16T10:20:30-03:00", "tpNF_B11=1", "idDest_B11a=1",
        "cMunFG_B12=3550308", "tpImp_B21=4", "tpEmis_B22=1", "tpAmb_B24=2", "finNFe_B25=1", "indFinal_B25a=1",
        "indPres_B25b=1", "procEmi_B26=0", "verProc_B27=000",
        "CNPJ_C02=11222333000181", "xNome_C03=LOJA EXEMPLO COMERCIO LTDA", "xFant_C04=LOJA EXEMPLO",
        "xLgr_C06=RUA DAS FLORES SALA 2", "nro_C07=100", "xBairro_C09=CENTRO", "cMun_C10=3550308",
        "xMun_C11=SAO PAULO", "UF_C12=SP", "CEP_C13=01001000", "cPais_C14=1058", "xPais_C15=BRASIL",
        "fone_C16=1133334444", "IE_C17=111222333444", "CRT_C21=3", "CNPJ_GA02=33444555000172",
    };
}

// The amounts follow from the base: 20.00 at 1.65% is 0.33, and 20.00 at 7.60% is 1.52.
inline QStringList PisCofins() {
    return {"CST_Q06=01", "pPIS_Q08=1.65", "vBC_Q07=20.00", "vPIS_Q09=0.33",
            "CST_S06=01", "pCOFINS_S08=7.60", "vBC_S07=20.00", "vCOFINS_S11=1.52"};
}

// The tax fields of one tax situation, as the items builder sends them (CSOSN 102 without the
// six zero fields, which have no place in ICMSSN102).
inline QStringList Tributacao(const QString& situacao) {
    if (situacao == u"102")
        return {"CSOSN_N12a=102", "orig_N11=0"};
    if (situacao == u"500")
        return {"CSOSN_N12a=500", "orig_N11=0", "vBCSTRet_N26=0.00", "vICMSSTRet_N27=0.00", "pST_N26a=2.00",
                "vBCFCPSTRet_N27a=0.00", "pFCPSTRet_N27b=2.00", "vFCPSTRet_N27d=0.00"};
    // Full taxation of the item's 20.00: 18% gives 3.60.
    if (situacao == u"00")
        return QStringList{"CST_N12=00", "orig_N11=0", "modBC_N13=3", "vBC_N15=20.00", "pICMS_N16=18.00",
                           "vICMS_N17=3.60", "pFCP_N17b=0.00", "vFCP_N17c=0.00"} +
               PisCofins();
    // The base is 20.00 less 58.33%, which rounds to 8.33, and 18% of that rounds to 1.50.
    // Changing the reduction means working out both figures again.
    if (situacao == u"20")
        return QStringList{"CST_N12=20", "orig_N11=0", "modBC_N13=3", "pRedBC_N14=58.33", "vBC_N15=8.33",
                           "pICMS_N16=18.00", "vICMS_N17=1.50", "vBCFCP_N17a=0.00", "pFCP_N17b=2.00",
                           "vFCP_N17c=0.00"} +
               PisCofins();
    if (situacao == u"60")
        return QStringList{"CST_N12=60", "orig_N11=0"} + PisCofins();
    if (situacao == u"61")
        return QStringList{"CST_N12=61", "orig_N11=0", "qBCMonoRet_N43a=0.00", "adRemICMSRet_N44=0.00",
                           "vICMSMonoRet_N45=0.00"} +
               PisCofins();
    // Any other code gets just its CST and origin, with no PIS or COFINS fields. A mistyped
    // situation ends here as well instead of failing.
    return {"CST_N12=" + situacao, "orig_N11=0"};
}

// The quantity of 2.000 at 10.00000 makes the 20.00 that the tax rows use as their base. extras
// are added, not merged: a name already in the list would be sent twice, so replace such a field
// through troca.
inline QStringList Item(int n, const QString& situacao, const QStringList& extras = {}) {
    return QStringList{"nItem_H02=" + QString::number(n), "cProd_I02=78912345",  "xProd_I04=ARROZ TIPO 1 5KG",
                       "NCM_I05=10063021",  "CFOP_I08=5102",       "uCom_I09=UN",
                       "qCom_I10=2.000",    "vUnCom_I10a=10.00000", "vProd_I11=20.00",
                       "cEAN_I03=SEM GTIN", "cEANTrib_I12=SEM GTIN", "uTrib_I13=UN",
                       "qTrib_I14=2.000",   "vUnTrib_I14a=10.00000", "indTot_I17b=1",
                       "vTotTrib_M02=3.60"} +
           extras + Tributacao(situacao);
}

// The default vNF is the product total less the discount, 44.30 - 2.00 = 42.30. Passing another
// value changes that field alone and leaves the other totals as they are.
inline QStringList Totais(const QString& vNF = QStringLiteral("42.30")) {
    return {"vBC_W03=20.00",       "vICMS_W04=3.60",     "vICMSDeson_W04a=0.00", "vBCST_W05=0.00",
            "vST_W06=0.00",        "vProd_W07=44.30",    "vFrete_W08=0.00",      "vSeg_W09=0.00",
            "vDesc_W10=2.00",      "vII_W11=0.00",       "vIPI_W12=0.00",        "vPIS_W13=0.33",
            "vCOFINS_W14=1.52",    "vOutro_W15=0.00",    "vNF_W16=" + vNF,       "vTotTrib_W16a=7.20",
            "modFrete_X02=9",      "vFCP_W04h=0.00",     "vFCPST_W06a=0.00",     "vFCPSTRet_W06b=0.00",
            "vIPIDevol_W12a=0.00"};
}

// The payment group of each of the sale's payment codes.
inline QStringList Pagamento(const QString& codigo, const QString& valor, const QString& cnpjCredenciadora = {}) {
    // The sale's codes are not the tPag codes, and some cross over: "03" is sent as 05, while "05"
    // is sent as 03.
    QStringList p;
    if (codigo == u"01")
        p = {"indPag_YA01b=0", "tPag_YA02=01"};
    else if (codigo == u"02")
        p = {"indPag_YA01b=1", "tPag_YA02=02"};
    else if (codigo == u"03")
        p = {"indPag_YA01b=1", "tPag_YA02=05"};
    else if (codigo == u"04")
        p = {"indPag_YA01b=1", "tPag_YA02=99", "xPag_YA02a=Outra forma de pagamento não definida anteriormente"};
    else if (codigo == u"05" || codigo == u"06") {
        // Only these two codes use cnpjCredenciadora; for the others it is ignored. When it is
        // empty, CNPJ_YA05 and tBand_YA06 are both left out, not sent blank.
        p = {"indPag_YA01b=1", codigo == u"05" ? "tPag_YA02=03" : "tPag_YA02=04", "tpIntegra_YA04a=2"};
        if (!cnpjCredenciadora.isEmpty())
            p << "CNPJ_YA05=" + cnpjCredenciadora << "tBand_YA06=01";
    } else if (codigo == u"07")
        p = {"indPag_YA01b=0", "tPag_YA02=17"};
    // The value is added for every code, so an unknown one yields a group with vPag_YA03 alone.
    p << "vPag_YA03=" + valor;
    return p;
}

// The figures depend on each other: item 2's discount of 2.00 is the vDesc_W10 of Totais, and
// 50.00 paid against a vNF of 42.30 leaves the 7.70 of vTroco_YA09. A test that changes one of
// them has to change the rest to keep the sale balanced.
inline FluxoNFCe FluxoBase() {
    FluxoNFCe f;
    f.inicio = IdentificacaoEmitente();
    f.itens = {Item(1, "00"), Item(2, "60", {"vDesc_I17=2.00"})};
    f.totais = Totais();
    f.pagamentos = {Pagamento("01", "50.00")};
    f.fim = {"infCpl_Z03=Valor Aproximado dos Tributos R$ 5.45 Fonte IBPT", "vTroco_YA09=7.70"};
    return f;
}

// The complement and the phone are sent empty on purpose of the data's shape: an address can be
// complete and still carry blank fields.
inline QStringList DestinatarioCpf() {
    return {"CPF_E03=12345678909", "xNome_E04=JOSE DA SILVA", "xLgr_E06=AVENIDA PAULISTA", "nro_E07=1000",
            "xCpl_E08=",           "xBairro_E09=BELA VISTA",  "cMun_E10=3550308",         "xMun_E11=SAO PAULO",
            "UF_E12=SP",           "CEP_E13=01310100",        "cPais_E14=1058",           "xPais_E15=BRASIL",
            "fone_E16=",           "indIEDest_E16a=9"};
}

// A customer known only by document: every address field empty, as the recipient builder
// still sends them.
inline QStringList DestinatarioSoCnpj() {
    // The country code and name still come filled in beside the blank street and city, so the
    // presence of some E-group address values does not mean there is an address.
    return {"CNPJ_E02=11444777000161", "xNome_E04=", "xLgr_E06=", "nro_E07=", "xCpl_E08=", "xBairro_E09=",
            "cMun_E10=", "xMun_E11=", "UF_E12=", "CEP_E13=", "cPais_E14=1058", "xPais_E15=BRASIL", "fone_E16=",
            "indIEDest_E16a=9"};
}

// tpEmis is replaced in place so the note carries it once, which relies on the stream already
// having that field. The contingency start of 10:00:00 lies before the 10:20:30 emission of
// IdentificacaoEmitente. Call it once per stream, as each call appends both fields again.
inline void Contingencia(FluxoNFCe& f) {
    f.troca("tpEmis_B22", "9");
    f.inicio << "dhCont_B28=2026-12-16T10:00:00-03:00"
             << "xJust_B29=NFC-e emitida em modo contingência devido a problemas tecnicos";
}

} // namespace lumivo::teste

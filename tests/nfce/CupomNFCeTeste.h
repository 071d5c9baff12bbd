#pragma once
// A closed receipt as the NFC-e emission reads it: its item rows, its totals and payments, the
// device row with the next note number, the issuer of the note; on a fresh if.db.

#include "nfce/FluxoNFCe.h"
#include "support/VendaTeste.h"

#include <functional>
#include <vector>

namespace lumivo::teste {

inline const QVariant NuloNFCe = QVariant(QMetaType(QMetaType::QString));

// An item row: the columns a note reads, with a taxed rice as the default.
inline QVariantMap itemNFCe(const QVariantMap& mudancas = {}) {
    QVariantMap m{{"Cod_Produto", 78912345},
                  {"QD", 2.0},
                  {"Valor_Venda", 10.0},
                  {"Desconto_Item", 0.0},
                  {"Status", 0},
                  {"Descricao", "ARROZ TIPO 1 5KG  "},
                  {"UN", "UN"},
                  {"Cod_NCM", "10063021"},
                  {"CFOP_ECF", "5102"},
                  {"Origem", "0"},
                  {"CST", "00"},
                  {"BC_ICMS", 100.0},
                  {"Aliquota_ICMS", 18.0},
                  {"Valor_BC_ICMS", 20.0},
                  {"Valor_ICMS", 3.6},
                  {"Valor_ICMS_ST", 0.0},
                  {"Valor_IPI", 0.0},
                  {"CST_PIS", "01"},
                  {"Aliquota_PIS", 1.65},
                  {"Valor_BC_PIS", 20.0},
                  {"Valor_PIS", 0.33},
                  {"CST_Cofins", "01"},
                  {"Aliquota_Cofins", 7.6},
                  {"Valor_BC_Cofins", 20.0},
                  {"Valor_Cofins", 1.52},
                  {"Valor_II", NuloNFCe},
                  {"Codigo_CEST", NuloNFCe},
                  {"Codigo_ANP", NuloNFCe},
                  {"cBenef", NuloNFCe}};
    for (auto it = mudancas.cbegin(); it != mudancas.cend(); ++it)
        m.insert(it.key(), it.value());
    return m;
}

// A receipt case: its item rows, its row totals and the sale's state.
struct VendaNFCe {
    std::vector<QVariantMap> itens{itemNFCe(), itemNFCe({{"CST", "60"}, {"Desconto_Item", 2.0}})};
    QVariantMap cupom{{"SubTotal", 40.0},       {"Valor_Liquido", 38.0},       {"Valor_Desconto", 2.0},
                      {"Base_Calculo_ICMS", 20.0}, {"Valor_ICMS", 3.6},        {"Valor_PIS", 0.66},
                      {"Valor_Cofins", 3.04},   {"Valor_Total_NFCe", 100.0},   {"Valor_Total_Tributos", 9.3}};
    QStringList pagamentos{"01|50,00|Dinheiro"};
    std::function<void(EstadoGlobal&)> estado;
};

inline void insereLinha(const QSqlDatabase& db, const QString& tabela, QVariantMap linha, const QVariantMap& mais = {}) {
    for (auto it = mais.cbegin(); it != mais.cend(); ++it)
        linha.insert(it.key(), it.value());
    executaSql(db,
               QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(tabela, linha.keys().join(u','), QStringList(linha.size(), QStringLiteral("?")).join(u',')),
               linha.values());
}

// The issuer and the NFC-e settings of the shop, and the sale's amounts.
inline void emitenteNFCe(EstadoGlobal& g) {
    g.ContadorCCF = 57;
    g.EmitenteCodigoUF = "35";
    g.EmitenteCNPJ = "11222333000181";
    g.EmitenteRazaoSocial = "LOJA EXEMPLO COMERCIO LTDA";
    g.EmitenteNomeFantasia = "LOJA EXEMPLO";
    g.EmitenteEndereco = "RUA DAS FLORES";
    g.EmitenteComplemento = "SALA 2";
    g.EmitenteNumero = "100";
    g.EmitenteBairro = "CENTRO";
    g.EmitenteCodigoMunicipio = "3550308";
    g.EmitenteCidade = "SAO PAULO";
    g.EmitenteUF = "SP";
    g.EmitenteCEP = "01001-000";
    g.EmitenteFone = "(11) 3333-4444";
    g.EmitenteIE = "111222333444";
    g.CodigoRegimeTributario = 3;
    g.ContadorCNPJ = "33444555000172";
    g.DescricaoCFOP = "VENDA DE MERCADORIA";
    g.SerieNFCe = "1";
    g.FusoHorario = "-03:00";
    g.AmbienteNFCe = 2;
    g.IdTokenNFCe = "000001";
    g.TokenNFCe = kCscTeste;
    g.IndiceICMS = 34.6;
    g.SubTotalCupom = Dinheiro::centavos(4230);
    g.ValorPago = Dinheiro::centavos(5000);
}

// The device row (next note 1234), the settings row and the receipt of CCF 57 (Cod_Cupom 7).
inline void gravaCupomNFCe(const QSqlDatabase& db, const VendaNFCe& v, const QString& serie = QStringLiteral("NFCE01")) {
    executaSql(db, "INSERT INTO Tb_ECF (ID_ECF, Serie_IF, nNFCe) VALUES (1, ?, 1234)", {serie});
    executaSql(db, "INSERT INTO Tb_Configuracao_NFCe (ID_Configuracao, Tipo_Emissao) VALUES (1, 0)");
    insereLinha(db, "Tb_Cupom", QVariantMap{{"Cod_Cupom", 7}, {"CCF", 57}, {"S_Fiscal", serie}}, v.cupom);
    int n = 0;
    for (const QVariantMap& i : v.itens)
        insereLinha(db, "Tb_ItemXCupom", QVariantMap{{"Cod_Cupom", 7}, {"Id_Item", ++n}}, i);
}

} // namespace lumivo::teste

#pragma once
// The establishment copy (report design Dtr_Cupom_Adicional): "CUPOM NFC-e ADICIONAL" with the
// company header, the items of the receipt just closed, its total and the responsible users.
// Filled from the local item table and drawn page by page on any paged device (a printer, a
// PDF); the window part hands it to the non-fiscal printer.

#include "base/CabecalhoRelatorio.h"
#include "base/FolhaRelatorio.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class QPagedPaintDevice;

namespace lumivo {

struct Contexto;

struct ItemCupomAdicional {
    QString Cod_Produto; // 14 digits
    QString Descricao;
    QString Valor_Venda, QD, Valor_Liquido; // "#0.00"
};

// The report header Section4 is the company header every non-fiscal report shares.
struct CupomAdicionalDados : CabecalhoRelatorio {
    // Page header Section2.
    QString Lbl_Titulo = QStringLiteral("CUPOM NFC-e ADICIONAL");
    QString Label2;
    QString Label3 = QStringLiteral("NÃO VALE COMO  DOCUMENTO FISCAL");
    QString Label4 = QStringLiteral("*** CONSUMIDOR EXIJA A NOTA FISCAL ***");
    QList<ItemCupomAdicional> itens;
    // Report footer Section5.
    QString Lbl_Total;
    bool operadorVisivel = false;
    QString Lbl_Operador_Resp;
    bool autorizacaoVisivel = false;
    QString Lbl_Autorizacao_Resp;
};

namespace Funcoes_Genericas {

// The copy of the receipt `codigoCupom` (its live rows only), read through Form2.Ado_NFCe_Item;
// nothing when it has no live item row or the file cannot be read. `subtotal` is the text of the
// sale screen's subtotal box.
std::optional<CupomAdicionalDados> MontaCupomAdicional(Contexto& ctx, const QVariant& codigoCupom,
                                                        const QString& subtotal, const QDateTime& agora);

// Draws the report on the device, all pages; false when the device could not be painted on.
bool DesenhaCupomAdicional(QPagedPaintDevice& dispositivo, const CupomAdicionalDados& dados);

} // namespace Funcoes_Genericas
} // namespace lumivo

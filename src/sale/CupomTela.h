#pragma once
// The on-screen receipt's lines: the five header lines and the one or two lines of a sold item,
// in fixed columns for a fixed-pitch font. The cancellation of an item reads these columns and
// the per-line item data back, so the layout is part of the contract.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace lumivo {

struct EstadoGlobal;

struct LinhaCupom {
    QString texto;
    int dado = 0; // 1: a one-line item; 2: the item goes on in the next line; 0: anything else
    int item = 0; // on an item's first line, its number; the text's three columns hold no more than 999

    bool operator==(const LinhaCupom&) const = default;
};

namespace CupomTela {

QStringList Cabecalho();

// An item in the coded form item registration builds: texts of fixed widths, amounts in
// thousandths as whole numbers.
struct ItemCodificado {
    QString codigo;     // 14 digits
    QString descricao;  // 30 characters
    QString unidade;
    QString quantidade; // thousandths, 7 digits
    QString preco;      // thousandths, 9 digits
    QString total;      // thousandths, 12 digits
    QString tributo;    // "14", "15", "16" or a rate slot 1..16
    QString decimais;   // "0" or "1": one more decimal for prices and fractional quantities
};

// "F1", "I1", "N1", or the rate slot's type letter and its rate ("T17,00").
QString RotuloTributo(const QString& codigo, const EstadoGlobal& g);

// The lines of item number `numero`; nullopt when its total shows as zero.
std::optional<QList<LinhaCupom>> LinhasItem(int numero, const ItemCodificado& item, const EstadoGlobal& g);

// The two 46-character lines of a subtotal discount given in cents: a rule under the amounts,
// then "DESCONTO  ST. " and the discount with its minus sign, right-aligned.
QList<LinhaCupom> LinhasDescontoSubTotal(qint64 centavos);

} // namespace CupomTela
} // namespace lumivo

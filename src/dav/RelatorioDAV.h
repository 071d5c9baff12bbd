#pragma once
// The printed pre-sale order (report design Dtr_DAV), "Documento Auxiliar de Venda": a report
// model holding each control of the design (its text, visibility, font and rectangle in twips,
// section by section) filled from the order just recorded, and one painter that draws any such
// model on a paged device (a printer, a PDF). Tests read the model; the painter only draws it.

#include "dav/GravacaoDAV.h"

#include <QDateTime>
#include <QList>
#include <QRect>
#include <QString>

class QPagedPaintDevice;

namespace lumivo {

struct Contexto;

enum class TipoControleRelatorio { Rotulo, Linha, Imagem };

struct ControleRelatorio {
    QString nome;
    TipoControleRelatorio tipo = TipoControleRelatorio::Rotulo;
    QRect twips;            // left, top, width, height in the section; a line has no height
    QString fonte;          // the design's font: "Calibri", "Calibri Light" or "Arial"
    double pontos = 0;
    int peso = 400;         // 700 bold, 300 light
    Qt::Alignment alinhamento = Qt::AlignLeft;
    QString texto;          // a label's text, or the picture's file for an image
    bool visivel = true;
    bool duasLinhas = false; // a label two lines high wraps its text
};

struct SecaoRelatorio {
    QString nome;
    int altura = 0; // design height in twips, as the report sets it
    QList<ControleRelatorio> controles;

    ControleRelatorio* controle(const QString& nome);
    const ControleRelatorio* controle(const QString& nome) const;
    // What the section takes on paper: its height, grown to its lowest visible control. A footer
    // set shorter than its rows prints them all; hidden rows below them take no room.
    int alturaImpressa() const;
};

struct RelatorioDAV {
    SecaoRelatorio Section4; // report header, once at the top
    SecaoRelatorio Section2; // page header, at the top of every page
    QList<SecaoRelatorio> Section1; // detail, one per item row, in the order's order
    SecaoRelatorio Section3; // page footer, empty
    SecaoRelatorio Section5; // report footer, once after the items

    // The design with its fixed texts and initial visibility; the detail template is Section1[0].
    static RelatorioDAV desenho();
    // A control of the report header, page header or report footer.
    ControleRelatorio& controle(const QString& nome);
    const ControleRelatorio& controle(const QString& nome) const;
    // Every section and control, one line each, for reading and comparing.
    QString descricao() const;
};

// Frm_Finalizadora_DAV.ImprimeDAV's filling of the report from the company settings, the order
// recorded, the dialog's fields and the sale's customer.
RelatorioDAV MontaRelatorioDAV(const Contexto& ctx, const PedidoDAV& pedido, const DialogoDAV& dialogo,
                               const QDateTime& agora);

// Draws the report on the device, all pages; false when the device could not be painted on.
bool DesenhaRelatorioDAV(QPagedPaintDevice& dispositivo, const RelatorioDAV& relatorio);

} // namespace lumivo

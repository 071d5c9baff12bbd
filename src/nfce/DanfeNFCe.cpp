/*
 * Turns the XML of an NFC-e into a printed or PDF DANFE. LeNotaDanfe reads the XML into plain data
 * and refuses one that is malformed, has no access key or carries another note's protocol.
 * DocumentoDanfe renders that data as two HTML documents, one above and one below the QR code, and
 * paints them on a single page as tall as its content. preparar must run before desenhar, since it
 * lays out the texts for the device and sets the resolution desenhar scales by; imprimir keeps
 * that order. GravaDanfePdf runs the same path over a PDF writer.
 */
#include "nfce/DanfeNFCe.h"

#include "nfce/ChaveAcessoNFCe.h"
#include "nfce/ComponenteNFCe.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPaintDevice>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <QXmlStreamReader>

#include <qrencode.h>

namespace lumivo::nfce {

namespace {

// The leaf elements the DANFE reads, by parent; each lands in one field of the current note,
// item or payment.
QString* campo(const QString& pai, const QString& nome, DadosDanfe& d, ItemDanfe& item, PagamentoDanfe& pag,
               QString& tpAmb, QString& tpEmis, QString& chProt) {
    // The parent decides the field because names repeat: CNPJ and xNome occur in both emit and
    // dest, vProd and vDesc in both prod and ICMSTot. A name that is not listed gives null, which
    // tells LeNotaDanfe to treat the element as a container and go down into it.
    auto em = [&](std::initializer_list<std::pair<const char*, QString*>> l) -> QString* {
        for (const auto& [n, v] : l)
            if (nome == QLatin1String(n))
                return v;
        return nullptr;
    };
    if (pai == u"ide")
        return em({{"nNF", &d.nNF}, {"serie", &d.serie}, {"dhEmi", &d.dhEmi}, {"tpAmb", &tpAmb}, {"tpEmis", &tpEmis}});
    if (pai == u"emit")
        return em({{"CNPJ", &d.cnpj}, {"xNome", &d.razaoSocial}, {"IE", &d.ie}});
    if (pai == u"enderEmit")
        return em({{"xLgr", &d.logradouro}, {"nro", &d.numero}, {"xCpl", &d.complemento}, {"xBairro", &d.bairro},
                   {"xMun", &d.municipio}, {"UF", &d.uf}});
    if (pai == u"prod")
        return em({{"cProd", &item.codigo}, {"xProd", &item.descricao}, {"qCom", &item.quantidade},
                   {"uCom", &item.unidade}, {"vUnCom", &item.valorUnitario}, {"vProd", &item.valorTotal},
                   {"vDesc", &item.desconto}});
    if (pai == u"ICMSTot")
        return em({{"vProd", &d.vProd}, {"vDesc", &d.vDesc}, {"vOutro", &d.vOutro}, {"vFrete", &d.vFrete},
                   {"vSeg", &d.vSeg}, {"vNF", &d.vNF}, {"vTotTrib", &d.vTotTrib}});
    if (pai == u"detPag")
        return em({{"tPag", &pag.tPag}, {"xPag", &pag.xPag}, {"vPag", &pag.valor}});
    // The change is a child of pag itself, beside the detPag groups, so it belongs to the note and
    // not to one payment.
    if (pai == u"pag")
        return em({{"vTroco", &d.vTroco}});
    if (pai == u"dest")
        return em({{"CPF", &d.destCpf}, {"CNPJ", &d.destCnpj}, {"idEstrangeiro", &d.destEstrangeiro},
                   {"xNome", &d.destNome}});
    if (pai == u"infAdic")
        return em({{"infCpl", &d.infCpl}});
    if (pai == u"infNFeSupl")
        return em({{"qrCode", &d.qrCode}, {"urlChave", &d.urlChave}});
    if (pai == u"infProt")
        return em({{"nProt", &d.nProt}, {"dhRecbto", &d.dhRecbto}, {"chNFe", &chProt}});
    return nullptr;
}

// "42.30" -> cents; amounts of a valid note have at most two decimals here.
qint64 centavos(const QString& valor) {
    // Works on the digits, so no binary rounding creeps in: "42.3" has its fraction filled to "30"
    // and gives 4230, and "5" gives 500. Digits past the second decimal are cut, not rounded, so
    // "42.305" also gives 4230. Empty text counts as zero.
    const QString v = valor.trimmed();
    if (v.isEmpty())
        return 0;
    const qsizetype ponto = v.indexOf(QLatin1Char('.'));
    const QString inteiro = ponto < 0 ? v : v.left(ponto);
    const QString frac = (ponto < 0 ? QString() : v.mid(ponto + 1)).leftJustified(2, QLatin1Char('0')).left(2);
    return inteiro.toLongLong() * 100 + frac.toLongLong();
}

QString dinheiro(qint64 c) {
    // The cents are padded to two digits, so 5 gives "0,05" and 4230 gives "42,30"; thousands are
    // not separated.
    return QString::number(c / 100) + QLatin1Char(',') + QString::number(c % 100).rightJustified(2, QLatin1Char('0'));
}
QString dinheiro(const QString& valor) { return dinheiro(centavos(valor)); }

QString quantidade(const QString& q) {
    QString r = q.trimmed();
    const qsizetype ponto = r.indexOf(QLatin1Char('.'));
    if (ponto >= 0) {
        // Trailing zeros go only while more than three decimals remain: "2.0000" becomes "2,000",
        // while "1.2345" keeps its four decimals and "2.50" is not filled up.
        while (r.endsWith(QLatin1Char('0')) && r.size() > ponto + 4)
            r.chop(1);
        r[ponto] = QLatin1Char(',');
    }
    return r;
}

// "2026-12-16T10:20:30-03:00" -> "16/12/2026 10:20:30".
QString dataHoraDanfe(const QString& dh) {
    // The date and time are cut out by position and the offset is dropped without conversion, so
    // the time shown is the one written in the XML. A text too short to hold both is returned as
    // it is.
    const QString s = dh.trimmed();
    if (s.size() < 19)
        return s;
    return s.mid(8, 2) + u'/' + s.mid(5, 2) + u'/' + s.left(4) + u' ' + s.mid(11, 8);
}

// The length alone tells the two apart: 11 characters are punctuated as a CPF (000.000.000-00), 14
// as a CNPJ (00.000.000/0000-00). Another length comes back unchanged.
QString documento(const QString& d) {
    if (d.size() == 11)
        return d.left(3) + u'.' + d.mid(3, 3) + u'.' + d.mid(6, 3) + u'-' + d.mid(9);
    if (d.size() == 14)
        return d.left(2) + u'.' + d.mid(2, 3) + u'.' + d.mid(5, 3) + u'/' + d.mid(8, 4) + u'-' + d.mid(12);
    return d;
}

// Text from the note must pass through here before it joins the HTML, or a description containing
// "<" or "&" would be read as markup.
QString h(const QString& s) { return s.toHtmlEscaped(); }

QString linha(const QString& rotulo, const QString& valor, bool negrito = false) {
    const QString a = negrito ? QStringLiteral("<b>") : QString();
    const QString b = negrito ? QStringLiteral("</b>") : QString();
    // The four values go in through one arg call, which replaces all markers in a single pass;
    // with chained calls a "%1" inside a label or value would be replaced too.
    return QStringLiteral("<tr><td>%1%2%3</td><td align=\"right\">%1%4%3</td></tr>").arg(a, h(rotulo), b, h(valor));
}

const QString Homologacao = QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL");
const QString Contingencia = QStringLiteral("EMITIDA EM CONTINGÊNCIA");
const QString Pendente = QStringLiteral("Pendente de autorização");

QString htmlTopo(const DadosDanfe& d) {
    QString t = QStringLiteral("<p align=\"center\"><b>%1</b><br>CNPJ: %2 Inscrição Estadual: %3<br>")
                    .arg(h(d.razaoSocial), h(documento(d.cnpj)), h(d.ie));
    QStringList endereco{d.logradouro, d.numero, d.complemento, d.bairro};
    // Empty parts are removed first, so an address without a complement does not show two commas
    // in a row.
    endereco.removeAll(QString());
    t += h(endereco.join(QStringLiteral(", "))) + QStringLiteral("<br>") + h(d.municipio) + QStringLiteral(" - ") +
         h(d.uf) + QStringLiteral("</p><hr>");
    t += QStringLiteral("<p align=\"center\"><b>DANFE NFC-e - Documento Auxiliar da Nota Fiscal de Consumidor "
                        "Eletrônica</b></p>");
    // Once the note has a protocol the contingency notices disappear, even though tpEmis stays 9.
    // The same flag picks the closing lines further down, so both places agree.
    const bool contingencia = d.tpEmis == 9 && d.nProt.isEmpty();
    if (contingencia)
        t += QStringLiteral("<p align=\"center\"><b>%1</b><br><b>%2</b></p>").arg(h(Contingencia), h(Pendente));
    if (d.tpAmb == 2)
        t += QStringLiteral("<p align=\"center\"><b>%1</b></p>").arg(h(Homologacao));

    // An item takes two rows of this four-column table: code and description across the full
    // width, then quantity, unit, unit price and total.
    t += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\">"
                        "<tr><td colspan=\"4\"><b>Código Descrição</b></td></tr>"
                        "<tr><td><b>Qtde</b></td><td><b>UN</b></td><td align=\"right\"><b>Vl Unit</b></td>"
                        "<td align=\"right\"><b>Vl Total</b></td></tr>");
    for (const ItemDanfe& i : d.itens) {
        t += QStringLiteral("<tr><td colspan=\"4\">%1 %2</td></tr>").arg(h(i.codigo), h(i.descricao));
        t += QStringLiteral("<tr><td>%1</td><td>%2</td><td align=\"right\">x %3</td><td align=\"right\">%4</td></tr>")
                 .arg(h(quantidade(i.quantidade)), h(i.unidade), h(dinheiro(i.valorUnitario)), h(dinheiro(i.valorTotal)));
        if (centavos(i.desconto) > 0)
            t += QStringLiteral("<tr><td colspan=\"3\">Desconto</td><td align=\"right\">-%1</td></tr>")
                     .arg(h(dinheiro(i.desconto)));
    }
    t += QStringLiteral("</table><hr><table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\">");
    // Counts the item entries, not the quantities sold: one item with quantity 5 counts as 1.
    t += linha(QStringLiteral("Qtde. total de itens"), QString::number(d.itens.size()));
    t += linha(QStringLiteral("Valor total R$"), dinheiro(d.vProd));
    if (centavos(d.vDesc) > 0)
        t += linha(QStringLiteral("Desconto R$"), QLatin1Char('-') + dinheiro(d.vDesc));
    // Other charges, freight and insurance share one line: 1.50 + 5.00 + 0.00 makes 650 cents,
    // shown as "6,50". The line is left out when the sum is zero.
    const qint64 acrescimos = centavos(d.vOutro) + centavos(d.vFrete) + centavos(d.vSeg);
    if (acrescimos > 0)
        t += linha(QStringLiteral("Acréscimos R$"), dinheiro(acrescimos));
    t += linha(QStringLiteral("Valor a Pagar R$"), dinheiro(d.vNF), true);
    t += linha(QStringLiteral("FORMA PAGAMENTO"), QStringLiteral("VALOR PAGO R$"), true);
    for (const PagamentoDanfe& p : d.pagamentos)
        t += linha(NomePagamento(p), dinheiro(p.valor));
    // Shown whenever the XML has the element, even as "0,00", unlike the discount, which needs an
    // amount above zero.
    if (!d.vTroco.isEmpty())
        t += linha(QStringLiteral("Troco R$"), dinheiro(d.vTroco));
    t += QStringLiteral("</table><hr>");
    if (!d.vTotTrib.isEmpty())
        t += QStringLiteral("<p align=\"center\">Informação dos Tributos Totais Incidentes (Lei Federal "
                            "12.741/2012) R$ %1</p><hr>")
                 .arg(dinheiro(d.vTotTrib));

    t += QStringLiteral("<p align=\"center\"><b>Consulte pela Chave de Acesso em</b><br>%1<br>%2</p><hr>")
             .arg(h(d.urlChave), h(ChaveEmGrupos(d.chave)));

    // The first document found identifies the customer, in the order CPF, CNPJ, foreign id. A name
    // without a document is not printed; the customer then counts as unidentified.
    QString consumidor;
    if (!d.destCpf.isEmpty())
        consumidor = QStringLiteral("CPF ") + documento(d.destCpf);
    else if (!d.destCnpj.isEmpty())
        consumidor = QStringLiteral("CNPJ ") + documento(d.destCnpj);
    else if (!d.destEstrangeiro.isEmpty())
        consumidor = QStringLiteral("Id. Estrangeiro ") + d.destEstrangeiro;
    if (consumidor.isEmpty())
        t += QStringLiteral("<p align=\"center\"><b>CONSUMIDOR NÃO IDENTIFICADO</b></p>");
    else
        t += QStringLiteral("<p align=\"center\"><b>CONSUMIDOR</b> - %1%2</p>")
                 .arg(h(consumidor), d.destNome.isEmpty() ? QString() : QStringLiteral(" - ") + h(d.destNome));

    t += QStringLiteral("<p align=\"center\"><b>NFC-e nº %1 Série %2 %3</b><br>")
             .arg(d.nNF.rightJustified(9, QLatin1Char('0')), d.serie.rightJustified(3, QLatin1Char('0')),
                  h(dataHoraDanfe(d.dhEmi)));
    // Each of the three branches closes the paragraph opened above, so a new branch must do so as
    // well.
    if (!d.nProt.isEmpty())
        t += QStringLiteral("Protocolo de autorização: %1<br>Data de autorização: %2</p>")
                 .arg(h(d.nProt), h(dataHoraDanfe(d.dhRecbto)));
    else if (contingencia)
        t += QStringLiteral("<b>%1</b><br><b>%2</b></p>").arg(h(Contingencia), h(Pendente));
    else
        t += QStringLiteral("</p>");
    return t;
}

// Returns an empty text when there is neither a test notice nor additional information; preparar
// and desenhar then find the document empty and give it no space.
QString htmlRodape(const DadosDanfe& d) {
    QString t;
    if (d.tpAmb == 2)
        t += QStringLiteral("<p align=\"center\"><b>%1</b></p>").arg(h(Homologacao));
    if (!d.infCpl.trimmed().isEmpty())
        t += QStringLiteral("<p>%1</p>").arg(h(d.infCpl.trimmed()));
    return t;
}

std::unique_ptr<QTextDocument> documentoDe(const QString& html) {
    auto doc = std::make_unique<QTextDocument>();
    // The page margins are added in millimetres by preparar and desenhar, so the document's own
    // default margin would shift the text and add height.
    doc->setDocumentMargin(0);
    doc->setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 7));
    doc->setHtml(html);
    return doc;
}

} // namespace

LeituraDanfe LeNotaDanfe(const QByteArray& xml) {
    LeituraDanfe l;
    DadosDanfe d;
    ItemDanfe item;
    PagamentoDanfe pag;
    QString tpAmb, tpEmis, chProt;
    // Names of the open container elements, outermost first; the last one is the parent passed to
    // campo.
    QStringList pilha;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const QString nome = r.name().toString();
            if (nome == u"infNFe") {
                const QString id = r.attributes().value(QStringLiteral("Id")).toString();
                d.chave = id.startsWith(QLatin1String("NFe")) ? id.mid(3) : id;
            } else if (nome == u"det") {
                // Cleared at each opening tag, since optional elements may be absent: without this
                // an item with no vDesc would keep the previous item's discount.
                item = {};
            } else if (nome == u"detPag") {
                pag = {};
            }
            if (QString* alvo = campo(pilha.isEmpty() ? QString() : pilha.last(), nome, d, item, pag, tpAmb, tpEmis,
                                     chProt)) {
                *alvo = r.readElementText(QXmlStreamReader::IncludeChildElements);
                // readElementText has already consumed the closing tag, so this element must not
                // be pushed: no end event would come to take it off, and later lookups would see
                // the wrong parent.
                continue;
            }
            pilha << nome;
        } else if (r.isEndElement()) {
            const QStringView nome = r.name();
            // An item or payment joins the list at its closing tag, when its fields have been
            // read.
            if (nome == u"det")
                d.itens << item;
            else if (nome == u"detPag")
                d.pagamentos << pag;
            if (!pilha.isEmpty())
                pilha.removeLast();
        }
    }
    if (r.hasError()) {
        l.erro = QStringLiteral("XML da NFC-e inválido: %1 (linha %2).").arg(r.errorString()).arg(r.lineNumber());
        return l;
    }
    if (!FormatoChave(d.chave)) {
        l.erro = QStringLiteral("O XML não contém uma NFC-e com chave de acesso.");
        return l;
    }
    // A note without a protocol is accepted, as one issued in contingency has none yet. Only a
    // protocol naming a different key is refused, because its number and date would be printed as
    // this note's authorisation.
    if (!chProt.isEmpty() && chProt != d.chave) {
        l.erro = QStringLiteral("O protocolo do XML é de outra nota (%1).").arg(chProt);
        return l;
    }
    // Anything but "1" counts as the test environment, so a missing or odd value prints the notice
    // of no fiscal value instead of passing for a production note.
    d.tpAmb = tpAmb.trimmed() == u"1" ? 1 : 2;
    d.tpEmis = tpEmis.trimmed().isEmpty() ? 1 : tpEmis.trimmed().toInt();
    l.dados = d;
    return l;
}

QString ChaveEmGrupos(const QString& chave) {
    QStringList g;
    // A 44-digit key gives 11 groups of four; with a length not divisible by four the last group
    // is shorter.
    for (qsizetype i = 0; i < chave.size(); i += 4)
        g << chave.mid(i, 4);
    return g.join(QLatin1Char(' '));
}

QString NomePagamento(const PagamentoDanfe& p) {
    static const std::pair<const char*, const char*> Nomes[] = {
        {"01", "Dinheiro"},          {"02", "Cheque"},
        {"03", "Cartão de Crédito"}, {"04", "Cartão de Débito"},
        {"05", "Crédito Loja"},      {"10", "Vale Alimentação"},
        {"11", "Vale Refeição"},     {"12", "Vale Presente"},
        {"13", "Vale Combustível"},  {"15", "Boleto Bancário"},
        {"16", "Depósito Bancário"}, {"17", "Pagamento Instantâneo (PIX)"},
        {"18", "Transferência bancária, Carteira Digital"},
        {"19", "Programa de fidelidade, Cashback, Crédito Virtual"},
        {"90", "Sem pagamento"}};
    const QString t = p.tPag.trimmed();
    // Only code 99 uses the note's own description; a code missing from the table also ends as
    // "Outros".
    if (t == u"99")
        return p.xPag.trimmed().isEmpty() ? QStringLiteral("Outros") : p.xPag.trimmed();
    for (const auto& [codigo, nome] : Nomes)
        if (t == QLatin1String(codigo))
            return QString::fromUtf8(nome);
    return QStringLiteral("Outros");
}

// The HTML is built from m_dados because dados has already been moved from. Members are
// initialised in the order the class declares them, so m_dados must be declared before m_topo and
// m_rodape.
DocumentoDanfe::DocumentoDanfe(DadosDanfe dados, QImage logotipo)
    : m_dados(std::move(dados)), m_logo(std::move(logotipo)), m_topo(documentoDe(htmlTopo(m_dados))),
      m_rodape(documentoDe(htmlRodape(m_dados))) {}

DocumentoDanfe::~DocumentoDanfe() = default;

namespace {
// The height kept for the logo and the gap between blocks, in millimetres.
constexpr qreal LogoMm = 14;
constexpr qreal EspacoMm = 1.5;
} // namespace

// Measures the page for this device and returns its size in millimetres. The height adds up the
// same blocks and gaps that desenhar steps through, so a change in one needs the same change in
// the other or the page ends too early or too late.
QSizeF DocumentoDanfe::preparar(QPaintDevice* dispositivo) {
    m_dpi = dispositivo->logicalDpiY();
    const qreal largura = (LarguraMm - 2 * MargemMm) * m_dpi / 25.4;
    for (QTextDocument* d : {m_topo.get(), m_rodape.get()}) {
        // Text has to be measured with the device's own metrics; otherwise the line breaks and
        // heights would not match what is painted at its resolution.
        d->documentLayout()->setPaintDevice(dispositivo);
        d->setTextWidth(largura);
    }
    // Document heights come in device units and are divided back into millimetres: at 300 dpi,
    // 11.81 units make one.
    const qreal porMm = m_dpi / 25.4;
    qreal altura = 2 * MargemMm + m_topo->size().height() / porMm + EspacoMm + QrCodeMm + EspacoMm;
    if (!m_logo.isNull())
        altura += LogoMm + EspacoMm;
    if (!m_rodape->isEmpty())
        altura += m_rodape->size().height() / porMm;
    return {LarguraMm, altura};
}

void DocumentoDanfe::desenhar(QPainter& p) const {
    const qreal porMm = m_dpi / 25.4;
    const qreal x0 = MargemMm * porMm;
    const qreal largura = (LarguraMm - 2 * MargemMm) * porMm;
    qreal y = MargemMm * porMm;
    p.save();
    if (!m_logo.isNull()) {
        // The logo is scaled to fit the text width and LogoMm without distortion, then centred. A
        // wide logo may end up lower than LogoMm, yet y advances by the full height, as preparar
        // counted it.
        QSizeF s = QSizeF(m_logo.size()).scaled(QSizeF(largura, LogoMm * porMm), Qt::KeepAspectRatio);
        p.drawImage(QRectF(QPointF(x0 + (largura - s.width()) / 2, y), s), m_logo);
        y += (LogoMm + EspacoMm) * porMm;
    }
    // drawContents paints from the painter's origin, so the origin is moved to the block and back
    // again.
    p.translate(x0, y);
    m_topo->drawContents(&p);
    p.translate(-x0, -y);
    y += m_topo->size().height() + EspacoMm * porMm;
    const qreal lado = QrCodeMm * porMm;
    // The result is not used: if no code can be drawn, its square stays blank and the footer keeps
    // its place.
    DesenhaQrCode(p, m_dados.qrCode, x0 + (largura - lado) / 2, y, lado);
    y += lado + EspacoMm * porMm;
    if (!m_rodape->isEmpty()) {
        p.translate(x0, y);
        m_rodape->drawContents(&p);
    }
    p.restore();
}

bool DocumentoDanfe::imprimir(QPagedPaintDevice& dispositivo) {
    // Measured first, because the page takes its height from the content, and set before the
    // painter begins, so that the first page already has it. ExactMatch keeps the size from being
    // swapped for a similar standard one, and the layout's margins are zero because MargemMm is
    // already counted in.
    const QSizeF mm = preparar(&dispositivo);
    dispositivo.setPageLayout(QPageLayout(QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                                          QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
    QPainter p;
    if (!p.begin(&dispositivo))
        return false;
    desenhar(p);
    return p.end();
}

bool DesenhaQrCode(QPainter& p, const QString& texto, qreal x, qreal y, qreal lado) {
    const QByteArray dados = texto.toUtf8();
    if (dados.isEmpty())
        return false;
    // Version 0 lets libqrencode pick the smallest symbol that holds the text at level M. It
    // returns null when it cannot encode, and then nothing is painted.
    QRcode* q = QRcode_encodeString8bit(dados.constData(), 0, QR_ECLEVEL_M);
    if (!q)
        return false;
    constexpr int Margem = 4; // the quiet zone a reader needs, in modules
    const int n = q->width;
    // The quiet zone is part of the given side: a symbol of 41 modules divides it by 49, so a side
    // of 490 gives modules of 10.
    const qreal m = lado / (n + 2 * Margem);
    // The dark modules are collected in one path and filled at once without antialiasing, so no
    // pale seams show between neighbours.
    QPainterPath escuros;
    escuros.setFillRule(Qt::WindingFill);
    // The symbol is stored row by row, one byte per module, with the lowest bit set for a dark
    // one.
    for (int l = 0; l < n; ++l)
        for (int c = 0; c < n; ++c)
            if (q->data[l * n + c] & 1)
                escuros.addRect(QRectF(x + (Margem + c) * m, y + (Margem + l) * m, m, m));
    QRcode_free(q);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRectF(x, y, lado, lado), Qt::white);
    p.fillPath(escuros, Qt::black);
    p.restore();
    return true;
}

void GravaDanfePdf(DocumentoDanfe& danfe, const QString& arquivo) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so an exception
    // on the way leaves an existing PDF as it was.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        throw ErroComponenteNFCe(QStringLiteral("Não foi possível gravar o DANFE em %1: %2").arg(arquivo, f.errorString()));
    {
        // The inner block destroys the writer before the commit, so it no longer holds the file
        // when that is finalised.
        QPdfWriter w(&f);
        // Must come before imprimir, since preparar reads the resolution to lay out the text.
        w.setResolution(300);
        w.setCreator(QStringLiteral("Lumivo"));
        w.setTitle(QStringLiteral("DANFE NFC-e ") + danfe.dados().chave);
        if (!danfe.imprimir(w))
            throw ErroComponenteNFCe(QStringLiteral("Não foi possível gerar o PDF do DANFE em %1.").arg(arquivo));
    }
    if (!f.commit())
        throw ErroComponenteNFCe(QStringLiteral("Não foi possível gravar o DANFE em %1: %2").arg(arquivo, f.errorString()));
}

} // namespace lumivo::nfce

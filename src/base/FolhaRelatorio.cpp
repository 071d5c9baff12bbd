/*
 * Fills digit masks and lays out report pages in points. The constructor scales the painter, so
 * positions and font sizes mean the same at each resolution. Choosing a font sets the line height;
 * linha() then moves the write position down by it, opening pages, and returns the y that the
 * caller gives to texto().
 */
#include "base/FolhaRelatorio.h"

#include <QFontMetricsF>
#include <QList>
#include <QPagedPaintDevice>

namespace lumivo {

namespace Funcoes_Genericas {

QString FormataMascara(const QString& digitos, const QString& mascara) {
    if (digitos.isEmpty())
        return {};
    for (QChar c : digitos)
        if (!c.isDigit())
            return digitos;
    // The mask's places and literals, an escaped character being a literal.
    struct Parte {
        QChar c;
        bool lugar;
    };
    QList<Parte> partes;
    for (qsizetype i = 0; i < mascara.size(); ++i) {
        const QChar c = mascara[i];
        if (c == u'\\' && i + 1 < mascara.size())
            partes << Parte{mascara[++i], false};
        else
            partes << Parte{c, c == u'0' || c == u'#'};
    }
    qsizetype resto = digitos.size();
    // Index of the leftmost place, which takes the digits left over; -1 when the mask has none.
    qsizetype primeiro = -1;
    for (qsizetype i = 0; i < partes.size(); ++i)
        if (partes[i].lugar) {
            primeiro = i;
            break;
        }
    QString saida;
    // Walks from the right: "1234" in "00.000" takes 4, 3, 2, the point, 1 and then a filling
    // zero, giving "01.234".
    for (qsizetype i = partes.size() - 1; i >= 0; --i) {
        const Parte& p = partes[i];
        if (!p.lugar) {
            saida.prepend(p.c);
            continue;
        }
        // "1234567" in "00.000" has "123" left at the first place, so it becomes "1234.567" and no
        // digit is lost.
        if (i == primeiro && resto > 0) {
            saida.prepend(digitos.left(resto));
            resto = 0;
        } else if (resto > 0) {
            saida.prepend(digitos[--resto]);
        } else if (p.c == u'0') {
            saida.prepend(u'0');
        }
    }
    return saida;
}

} // namespace Funcoes_Genericas

FolhaRelatorio::FolhaRelatorio(QPagedPaintDevice& d, QPainter& p) : m_d(d), m_p(p) {
    // A point is 1/72 inch: at 600 dpi one unit becomes 600 / 72 = 8.33 device pixels.
    const double escala = d.logicalDpiY() / 72.0;
    m_p.scale(escala, escala);
    m_largura = d.width() * 72.0 / d.logicalDpiX();
    m_altura = d.height() * 72.0 / d.logicalDpiY();
    fonte(8, false);
}

void FolhaRelatorio::fonte(int pontos, bool negrito) { fonte(QStringLiteral("Liberation Sans"), pontos, negrito); }

void FolhaRelatorio::fonte(const QString& familia, int pontos, bool negrito, bool passoFixo) {
    QFont f(familia);
    if (passoFixo) {
        f.setStyleHint(QFont::TypeWriter);
        f.setFixedPitch(true);
    }
    // Pixels of the painter's scale are points.
    f.setPixelSize(pontos);
    f.setBold(negrito);
    m_p.setFont(f);
    // Measured anew at each font change, so the font must be chosen before the line is reserved.
    m_linha = QFontMetricsF(m_p.font()).height() + 1;
}

double FolhaRelatorio::linha(int linhas) {
    const double altura = m_linha * linhas;
    // The second test keeps a block taller than the page from leaving a blank page: at the top
    // margin it is placed anyway.
    if (m_y + altura > m_altura - Margem && m_y > Margem) {
        m_d.newPage();
        m_y = Margem;
    }
    const double y = m_y;
    m_y += altura;
    return y;
}

void FolhaRelatorio::texto(double x, double y, double w, const QString& t, Qt::Alignment a) {
    m_p.drawText(QRectF(x, y, w, m_linha), int(a | Qt::AlignVCenter), t);
}

void FolhaRelatorio::regua() {
    // linha() may open a page, so the rule's height is taken from what it returns.
    const double y = linha() + m_linha / 2;
    m_p.drawLine(QPointF(Margem, y), QPointF(m_largura - Margem, y));
}

} // namespace lumivo

#pragma once
// What the printed reports share: a page that is written a line at a time in points, whatever
// the device's resolution, opening pages as it runs down; and the numeric masks their labels
// are formatted with.

#include <QFont>
#include <QPainter>
#include <QString>

class QPagedPaintDevice;

namespace lumivo {

namespace Funcoes_Genericas {

// A VB numeric format mask over a text of digits: "0" a digit or a zero, "#" a digit or nothing,
// "\x" the character x, anything else as it stands. Digits fill from the right; more digits than
// places go to the first place. A text that is not all digits comes back as it is.
QString FormataMascara(const QString& digitos, const QString& mascara);

} // namespace Funcoes_Genericas

class FolhaRelatorio {
public:
    FolhaRelatorio(QPagedPaintDevice& d, QPainter& p);
    double largura() const { return m_largura; }
    double alturaLinha() const { return m_linha; }
    QPainter& pintor() { return m_p; }
    // Sizes in the painter's units (points).
    void fonte(int pontos, bool negrito);
    // A named family (a fixed-pitch one keeps its pitch where the machine has only a look-alike).
    void fonte(const QString& familia, int pontos, bool negrito, bool passoFixo = false);
    // Reserves one line (or `linhas` lines together); a new page when the page is full.
    double linha(int linhas = 1);
    void texto(double x, double y, double w, const QString& t, Qt::Alignment a = Qt::AlignLeft);
    // A rule across the page in the middle of a line of its own.
    void regua();
    static constexpr double Margem = 8;

private:
    QPagedPaintDevice& m_d;
    QPainter& m_p;
    double m_largura = 0, m_altura = 0, m_linha = 10, m_y = Margem;
};

} // namespace lumivo

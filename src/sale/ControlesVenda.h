#pragma once
// The sale screen's controls as data: what each one is, where it sits, its font, colours and
// text. The logic changes these values; the window draws them. Positions of the controls placed
// directly on the screen are in the screen's own scale (one horizontal unit 13.06874 twips, one
// vertical unit 1.189931 twips); those inside the status frame Frame2 are in twips from the
// frame's corner.

#include <QList>
#include <QString>

namespace lumivo {

inline constexpr double TwipsPorUnidadeX = 13.06874;
inline constexpr double TwipsPorUnidadeY = 1.189931;

enum class TipoControle { Rotulo, CaixaTexto, Botao, Forma, Quadro, Lista, Figura, Outro };

// Colours as 0xRRGGBB; CorSistema leaves the system's own.
inline constexpr int CorSistema = -1;

enum class Alinhamento { Esquerda, Centro, Direita };

struct ControleVenda {
    QString nome;
    TipoControle tipo = TipoControle::Outro;
    QString container;             // empty: the screen; else the frame it sits in
    bool temGeometria = true;      // timers, cursors and the colour dialog have none
    double left = 0, top = 0, width = 0, height = 0;
    bool temFonte = false;         // shapes and pictures have none
    QString fonte;                 // family as designed
    double tamanhoFonte = 0;       // points
    bool negrito = false;
    int fundo = CorSistema, frente = CorSistema;
    QString texto;
    bool visivel = true;
    bool somenteLeitura = false;   // locked boxes
    bool habilitado = true;
    bool borda = true;
    Alinhamento alinhamento = Alinhamento::Esquerda;
    int maxLength = 0;
    bool transparente = false;
};

// The controls in the order the screen declares them, at their design values.
QList<ControleVenda> ControlesVendaDesenho();

// The five controls of the company header block.
bool ehCabecalhoEmpresa(const QString& nome);

} // namespace lumivo

#pragma once
// The Z-reduction viewer (Frm_RZ) as plain logic: the reductions of one printer serial whose
// movement day lies in a period, each with its tax totalizers (Tb_60A) and its other totalizers
// (Tb_Totalizadores), read-only.
//
// The day upload moves closed days to the server, so the local file alone holds only the days not
// uploaded yet: the rows are read through the period reader of the fiscal files, which merges the
// server's rows with the local ones by reduction (a reduction in both is taken from the server).
// The totalizers match the reduction by serial and by Z compared as a number (Tb_Z.Z "12" is
// Tb_60A.Z "000012").
//
// The current position runs from before the first reduction to past the last one; on either end
// the boxes and grids are empty.

#include "fiscalmenu/LeituraPeriodo.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace lumivo {

struct Contexto;

struct TelaReducaoZ {
    // Text1 .. Text10, each through its display format.
    std::array<QString, 10> caixas{};
    // The rows of DataGrid1 (Data Movimento, Totalizador, Valor) and DataGrid2 (Data,
    // Totalizador, Valor).
    QList<std::array<QString, 3>> totalizadoresFiscais, totalizadoresNaoFiscais;
};

class Frm_RZLogica {
public:
    explicit Frm_RZLogica(Contexto& ctx);

    // The default selection: this month (the clock's) and this terminal's serial.
    QString serieInicial() const;
    QDate inicioInicial() const;
    QDate fimInicial() const;

    // Selects the serial's reductions of the period and shows the first. False with erro() when
    // the rows could not be read (nothing is shown then).
    [[nodiscard]] bool selecionar(const QString& serie, const QDate& inicio, const QDate& fim);
    // "<<==": the previous reduction; from past the end, the last one.
    [[nodiscard]] bool Command1_Click();
    // "==>>": the next reduction; past the last one the boxes and grids are empty.
    [[nodiscard]] bool Command2_Click();

    const TelaReducaoZ& tela() const { return m_tela; }
    int quantidade() const { return static_cast<int>(m_reducoes.size()); }
    // -1 before the first, quantidade() past the last.
    int posicao() const { return m_posicao; }
    const QString& erro() const { return m_erro; }

    // Where the rows come from; by default the terminal's server and local file.
    std::function<ArquivoFiscal::ResultadoOrigem()> origem;

    // The display formats.
    static QString formatoMoeda(const QVariant& valor);           // "#0,000.00"
    static QString formatoZeros(const QVariant& valor, int largura); // "0000" and the like
    static QString formatoData(const QVariant& valor);            // "dd/MM/yyyy"

private:
    bool mostrar();
    bool lerGrade(const QString& sql, const char* colunaData, const char* colunaTexto, const char* colunaValor,
                  QList<std::array<QString, 3>>& linhas);

    Contexto& m_ctx;
    std::vector<ArquivoFiscal::Linha> m_reducoes;
    std::optional<ArquivoFiscal::OrigemPeriodo> m_origem;
    int m_posicao = -1;
    TelaReducaoZ m_tela;
    QString m_erro;
};

} // namespace lumivo

#pragma once
// The float (frmSuprimento, movement "02") and withdrawal (frmSangria, movement "01") dialogs
// without their widgets: the amount typed in calculator form, the purpose in upper case, and the
// confirmation that registers the movement on the fiscal printer and records it.
//
// The confirmation registers first and records after: a movement the printer refused, or one
// refused by the checks (no amount, the day already closed by its Z reduction, a printer with no
// such command) leaves nothing recorded and the dialog open. What the printer accepted is
// recorded whole or not at all, in one transaction of the local file.

#include <QString>
#include <functional>

namespace lumivo {

struct Contexto;

enum class TipoMovimentoCaixa { Suprimento, Sangria };

class MovimentoCaixaLogica {
public:
    MovimentoCaixaLogica(Contexto& ctx, TipoMovimentoCaixa tipo);

    TipoMovimentoCaixa tipo() const { return m_tipo; }
    // The texts and limits in which the two dialogs differ.
    QString legenda() const;           // window caption
    QString codigo() const;            // TipoOperacaoNaoFiscal
    int tamanhoMaximoValor() const;    // 0: no limit
    QString dicaValor() const;         // tooltip of txtValor
    QString dicaConfirmar() const;     // tooltip of cmdOK
    QString primeiraLinhaErro() const; // first line of the refusal boxes
    QString textoSucesso() const;      // status text, followed by the amount
    static constexpr int TamanhoMaximoFinalidade = 100;

    // Form.Load: the amount box's first text.
    static QString Form_Load() { return QStringLiteral("0,00"); }
    // (number text, decimals, divisor): every "." and "," removed, the rest read as a whole
    // number, divided, and written with the decimals, a leading zero and digit grouping
    // ("123456", 2, 100 -> "1.234,56"); empty when it is no number.
    static QString FormatNumero(const QString& numero, int decimais, int divisor);
    // txtValor.KeyUp: the box's text after a key, in calculator form ("0,05" + "1" -> "0,51"); a
    // character that is no digit is taken away, and an empty box reads "0,00".
    static QString txtValor_KeyUp(const QString& texto);
    // Txt_Finalidade.KeyPress: what is typed goes in upper case.
    static QString Txt_Finalidade_KeyPress(const QString& texto) { return texto.toUpper(); }

    // cmdOK.Click with the box texts: true when the movement was registered and recorded (the
    // dialog has then been closed through `fechar`); false when it was refused after its box.
    bool cmdOK_Click(const QString& valor, const QString& finalidade);

    // Closes the window; the remaining steps run after it is gone.
    std::function<void()> fechar;

private:
    // Amount of the box in cents; nothing when it is no amount.
    static std::optional<qint64> centavos(const QString& valor);
    bool ZJaEmitida();
    bool RegistraNaImpressora(const QString& valor);
    bool GravaMovimento();
    void recusar(const QString& segundaLinha);
    void limpar();

    Contexto& m_ctx;
    TipoMovimentoCaixa m_tipo;
};

} // namespace lumivo

#pragma once
// The logic of the two model-2 windows over local files: the day totals typed by hand
// (Frm_Consumidor, " Nota Fiscal Consumidor Mod. 02 ### TOTAL DIÁRIO ###") and the invoice query
// (Frm_Consulta_Consumidor), which also lists the period's hand-typed day rows and opens one of
// them in the day-summary window's edit mode.

#include "base/Dinheiro.h"
#include "base/ListaPaginada.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace lumivo {

struct Contexto;

// A hand-typed day row of Tb_61.
struct LinhaTb61 {
    qint64 cod = 0;
    QDate dia;
    qint64 nfIni = 0, nfFim = 0;
    QString cf;
    Dinheiro total, bc;
    Decimal st;
    Dinheiro icms, iff, outras;
};

class ResumoDiario {
public:
    static constexpr const char* MascaraVazia = "__/__/____";

    explicit ResumoDiario(Contexto& ctx);

    // Edit mode (ConsumidorEmEdicao 1) shows `linha`; new mode clears the boxes.
    void Form_Load(const std::optional<LinhaTb61>& linha = std::nullopt);

    // The boxes as the window shows them; valores are Text3..Text8.
    QString Text1, Text2, MaskEdBox1, Combo1;
    std::array<QString, 6> valores;
    bool valoresHabilitados = true;
    bool Command1_Habilitado = true, Command2_Habilitado = false;
    QString foco; // the control the last step sent the focus to, by objectName

    void Limpa_Dados();
    void Fecha_Dados();
    void Abre_Dados();
    void Mostra_Dados(const LinhaTb61& l);

    void Text1_LostFocus() { Text1 = numeroSeisDigitos(Text1); }
    void Text2_LostFocus() { Text2 = numeroSeisDigitos(Text2); }
    void MaskEdBox1_LostFocus();
    void Text4_GotFocus() { valores[1] = valores[0]; }
    void Text6_GotFocus();
    void Combo1_LostFocus();
    // A key in amount box `indice` (0 = Text3) whose text is `selecionada` whole: calculator fill,
    // backspace drops the last digit, anything else is dropped.
    void TeclaValor(int indice, QChar tecla, bool selecionada);

    [[nodiscard]] bool ValidaDados();
    void Command1_Click(); // "&Gravar"
    void Command2_Click(); // "&Excluir"
    // "&Sair": true when the query window's lists are to be read again (edit mode).
    bool Command4_Click() const;

    bool edicao() const { return m_edicao; }
    static QString FormatNumero(const QString& wnum, int wdec, qint64 wdiv);
    static QString numeroSeisDigitos(const QString& texto);

private:
    bool GRAVA_DADOS();

    Contexto& m_ctx;
    bool m_edicao = false;
    qint64 m_cod = 0;
};

class ConsultaNF2 {
public:
    explicit ConsultaNF2(Contexto& ctx);

    void Form_Load();
    void Cmd_OK_Click();   // "&Pesquisar"
    void Cmd_Todos_Click(); // "&Todos"
    // Opens the day-summary window on `linha` (edit mode), or on a new row when none; the lists are
    // read again when it was left by "&Sair".
    void AbreMovimento(const std::optional<LinhaTb61>& linha);
    // Who shows the day-summary window; the window layer sets it. It answers whether the
    // window was left by "&Sair".
    std::function<bool(ResumoDiario&)> mostraResumo;

    QString Msk_Dt_Inicial = QString::fromLatin1(ResumoDiario::MascaraVazia);
    QString Msk_Dt_Final = QString::fromLatin1(ResumoDiario::MascaraVazia);
    bool pesquisaHabilitada = true;
    QString foco;
    // The invoices, read a page at a time (all by number, or a period by date and number).
    ListaPaginada& notas() { return m_notas; }
    std::vector<LinhaTb61> totaisDia;

private:
    void ler();

    Contexto& m_ctx;
    ListaPaginada m_notas{50};
    std::optional<std::pair<QDate, QDate>> m_periodo; // the current query's period; none: all
};

} // namespace lumivo

/*
 * Edits single day-total rows of Tb_61 by hand and lists them beside the invoices of Tb_NF2.
 * ConsultaNF2 reads both tables, optionally narrowed to a period, and hands a chosen row, or none,
 * to a new ResumoDiario. That object fills its text boxes from the row, takes the keys and focus
 * events, and on confirmation turns the text back into numbers for an INSERT or UPDATE. Whether it
 * edits or adds is settled once in its Form_Load, from the row and the shared ConsumidorEmEdicao
 * flag, so the flag has to be set before that call. Database failures are shown to the user and
 * end the step early.
 */
#include "nfmodel2/ResumoDiario.h"

#include "base/Banco.h"
#include "base/Contexto.h"
#include "base/ErroConfiguracao.h"
#include "base/Exato.h"
#include "base/Mensagens.h"
#include "base/NumeroBrasil.h"
#include "base/Relogio.h"
#include "nfmodel2/FontesModelo2.h"

#include <QSqlError>
#include <QSqlQuery>

namespace lumivo {

namespace {

const QString kFormatoDataResumo = QStringLiteral("dd/MM/yyyy");

QString valorTela(Dinheiro d) { return textoBrasil(d); }
// Text that can't be read as an amount counts as zero, so the callers need no error path of their
// own.
Dinheiro valorDe(const QString& t) { return dinheiroBrasil(t).value_or(Dinheiro()); }
// The amount travels as whole centavos plus a scale of 2, so no floating point touches it on the
// way to the database.
QString bancoDe(Dinheiro d) { return Exato::banco(d.emCentavos(), 2); }

ErroBanco erroDe(const QSqlQuery& q) { return Banco::erroDe(q.lastError()); }

// Reads by position: the SELECT in ConsultaNF2::ler must keep its eleven columns in this same
// order. An unreadable ST becomes zero.
LinhaTb61 lerLinhaTb61(const QSqlQuery& q) {
    LinhaTb61 l;
    l.cod = q.value(0).toLongLong();
    l.dia = q.value(1).toDate();
    l.nfIni = q.value(2).toLongLong();
    l.nfFim = q.value(3).toLongLong();
    l.cf = q.value(4).toString();
    l.total = Dinheiro::centavos(Exato::doBanco(q.value(5), 2));
    l.bc = Dinheiro::centavos(Exato::doBanco(q.value(6), 2));
    l.st = Decimal::deVariant(q.value(7)).value_or(Decimal());
    l.icms = Dinheiro::centavos(Exato::doBanco(q.value(8), 2));
    l.iff = Dinheiro::centavos(Exato::doBanco(q.value(9), 2));
    l.outras = Dinheiro::centavos(Exato::doBanco(q.value(10), 2));
    return l;
}

} // namespace

// ---- Frm_Consumidor ----

ResumoDiario::ResumoDiario(Contexto& ctx) : m_ctx(ctx) {}

// Drops dots and commas, reads what is left as one integer and shifts the decimal point by the
// zeros of wdiv. "1.234,56" with wdiv 100 becomes 123456, then 1234.56, and is then rounded to
// wdec places. Text that isn't an integer, or a wdiv of zero or below, gives an empty string.
QString ResumoDiario::FormatNumero(const QString& wnum, int wdec, qint64 wdiv) {
    QString t = wnum;
    t.remove(u'.');
    t.remove(u',');
    const auto n = digitosInteiro(t.trimmed());
    if (!n || wdiv <= 0)
        return {};
    // The boxes divide by powers of ten only, so the quotient is exact before its rounding.
    int casasDiv = 0;
    for (qint64 d = wdiv; d > 1; d /= 10) {
        // A divisor that isn't a power of ten is refused: 20 passes once, leaves 2, and the result
        // is empty.
        if (d % 10 != 0)
            return {};
        ++casasDiv;
    }
    return textoDecimalBrasil(Decimal::escalado(*n, casasDiv).arredondado(wdec), wdec);
}

// Pads to at least six digits, so 42 becomes "000042"; a longer number keeps all its digits, and
// unreadable text comes back untouched.
QString ResumoDiario::numeroSeisDigitos(const QString& texto) {
    const auto n = digitosInteiro(texto.trimmed());
    if (!n)
        return texto;
    return QStringLiteral("%1").arg(*n, 6, 10, QLatin1Char('0'));
}

// Edit mode needs both the shared flag at 1 and a row. With either one lacking the window starts
// blank, and GRAVA_DADOS will insert instead of update.
void ResumoDiario::Form_Load(const std::optional<LinhaTb61>& linha) {
    m_edicao = m_ctx.g->ConsumidorEmEdicao == 1 && linha.has_value();
    if (m_edicao) {
        Mostra_Dados(*linha);
        Command2_Habilitado = true;
        return;
    }
    Limpa_Dados();
}

// Resets only what the boxes show. m_edicao and m_cod keep their values, which is why the edit
// paths also switch the buttons off.
void ResumoDiario::Limpa_Dados() {
    MaskEdBox1 = QString::fromLatin1(MascaraVazia);
    Text1 = Text2 = QStringLiteral("000000");
    for (QString& v : valores)
        v = QStringLiteral("0,00");
    Combo1 = QStringLiteral("NÃO");
}

void ResumoDiario::Fecha_Dados() {
    for (QString& v : valores)
        v = QStringLiteral("0,00");
    valoresHabilitados = false;
}

void ResumoDiario::Abre_Dados() { valoresHabilitados = true; }

// Keeps the row's key in m_cod for a later UPDATE or DELETE. The order placed in valores (total,
// BC, ST, ICMS, IFF, outras) is relied on by index in Text6_GotFocus and GRAVA_DADOS.
void ResumoDiario::Mostra_Dados(const LinhaTb61& l) {
    m_cod = l.cod;
    MaskEdBox1 = l.dia.toString(kFormatoDataResumo);
    Text1 = numeroSeisDigitos(QString::number(l.nfIni));
    Text2 = numeroSeisDigitos(QString::number(l.nfFim));
    Combo1 = l.cf.trimmed();
    valores = {valorTela(l.total), valorTela(l.bc), textoDecimalBrasil(l.st.arredondado(2), 2),
               valorTela(l.icms), valorTela(l.iff), valorTela(l.outras)};
}

void ResumoDiario::MaskEdBox1_LostFocus() {
    if (MaskEdBox1 == QLatin1String(MascaraVazia))
        MaskEdBox1 = m_ctx.relogio->agora().date().toString(kFormatoDataResumo);
}

// Recomputes the ICMS from the base and the rate each time the box gains focus, replacing what it
// held: a base of 200,00 at 18,00 gives 36,00. An unreadable rate counts as zero.
void ResumoDiario::Text6_GotFocus() {
    const Dinheiro base = valorDe(valores[1]);
    const Decimal taxa = lerDecimalBrasil(valores[2]).value_or(Decimal());
    valores[3] = valorTela(base.percentual(taxa));
}

// "SIM" zeroes the six values, locks them and jumps to the save button. Any other choice unlocks
// them, but amounts already zeroed don't come back.
void ResumoDiario::Combo1_LostFocus() {
    if (Combo1.trimmed() == QLatin1String("SIM")) {
        Fecha_Dados();
        foco = QStringLiteral("Command1");
    } else {
        Abre_Dados();
        foco = QStringLiteral("Text3");
    }
}

void ResumoDiario::TeclaValor(int indice, QChar tecla, bool selecionada) {
    if (indice < 0 || indice >= static_cast<int>(valores.size()) || !valoresHabilitados)
        return;
    QString& caixa = valores[static_cast<size_t>(indice)];
    if (const auto t = TeclaCalculadora(caixa, selecionada, tecla, 2))
        caixa = *t; // a letter, or a digit past the box's 13, is dropped at once
}

// Stops at the first box that fails, shows its message and points foco there. The date is not
// looked at here; Command1_Click checks it beforehand.
bool ResumoDiario::ValidaDados() {
    auto recusa = [&](const QString& texto, const char* controle) {
        m_ctx.msg->mostrar({QString(), texto, Icone::Nenhum, Botoes::Ok, 1});
        foco = QString::fromLatin1(controle);
        return false;
    };
    auto numeroValido = [](const QString& t) {
        const auto n = digitosInteiro(t.trimmed());
        // Zero is refused too, so the "000000" left by Limpa_Dados can't be saved unchanged.
        return n && *n > 0;
    };
    if (!numeroValido(Text1))
        return recusa(QStringLiteral("Número da NF Inicial\r\nIncorreto!"), "Text1");
    if (!numeroValido(Text2))
        return recusa(QStringLiteral("Número da NF Final\r\nIncorreto!"), "Text2");
    if (Combo1.trimmed().isEmpty())
        return recusa(QStringLiteral("NF's Acobertada pelo Cupom Fiscal"), "Combo1");
    return true;
}

// The date has to be checked before saving, because GRAVA_DADOS parses it again without testing
// the result.
void ResumoDiario::Command1_Click() {
    if (!QDate::fromString(MaskEdBox1, kFormatoDataResumo).isValid()) {
        m_ctx.msg->erro(QStringLiteral("Data Incorreta!"), m_ctx.g->TituloSistema);
        MaskEdBox1 = QString::fromLatin1(MascaraVazia);
        foco = QStringLiteral("MaskEdBox1");
        return;
    }
    if (!ValidaDados())
        return;
    if (!GRAVA_DADOS())
        return; // the database box was shown; the boxes keep what was typed
    Limpa_Dados();
    foco = QStringLiteral("Text1");
}

// Runs one statement, so a failure leaves the table as it was. It returns false after showing the
// error, and Command1_Click then keeps the typed text.
bool ResumoDiario::GRAVA_DADOS() {
    m_ctx.g->RotinaAtual = QStringLiteral("Frm_Consumidor.GRAVA_DADOS");
    ErroBanco e;
    QSqlDatabase db = Banco::conexao(Sintegra::FonteTb61Manual(m_ctx), &e);
    if (!db.isOpen()) {
        Funcoes_Genericas::MostraErroBD(m_ctx, e);
        return false;
    }
    QSqlQuery q(db);
    // The UPDATE and the INSERT use the same placeholder names, so one set of binds serves both. A
    // new column has to be added to both texts and to the binds.
    const QString colunas = QStringLiteral("Data_Mov = :d, NF_Ini = :i, NF_Fim = :f, CF = :cf, Total = :t, BC = :bc, "
                                           "ST = :st, Valor_ICMS = :icms, IFF = :iff, Outras = :o");
    q.prepare(m_edicao ? QStringLiteral("UPDATE Tb_61 SET ") + colunas + QStringLiteral(" WHERE Cod_61 = :cod")
                       : QStringLiteral("INSERT INTO Tb_61 (Data_Mov, NF_Ini, NF_Fim, CF, Total, BC, ST, Valor_ICMS, "
                                        "IFF, Outras) VALUES (:d, :i, :f, :cf, :t, :bc, :st, :icms, :iff, :o)"));
    q.bindValue(QStringLiteral(":d"), QDate::fromString(MaskEdBox1, kFormatoDataResumo));
    q.bindValue(QStringLiteral(":i"), digitosInteiro(Text1.trimmed()).value_or(0));
    q.bindValue(QStringLiteral(":f"), digitosInteiro(Text2.trimmed()).value_or(0));
    q.bindValue(QStringLiteral(":cf"), Combo1.trimmed());
    q.bindValue(QStringLiteral(":t"), bancoDe(valorDe(valores[0])));
    q.bindValue(QStringLiteral(":bc"), bancoDe(valorDe(valores[1])));
    // The rate goes through the money helpers, as hundredths: 18,00 is carried as 1800 with two
    // places. Mostra_Dados already rounded it to two places.
    q.bindValue(QStringLiteral(":st"), bancoDe(valorDe(valores[2])));
    q.bindValue(QStringLiteral(":icms"), bancoDe(valorDe(valores[3])));
    q.bindValue(QStringLiteral(":iff"), bancoDe(valorDe(valores[4])));
    q.bindValue(QStringLiteral(":o"), bancoDe(valorDe(valores[5])));
    // Only the UPDATE text contains :cod.
    if (m_edicao)
        q.bindValue(QStringLiteral(":cod"), m_cod);
    if (!q.exec()) {
        Funcoes_Genericas::MostraErroBD(m_ctx, erroDe(q));
        return false;
    }
    // Saving an edit ends the window's work on that row: both buttons go off. A new row leaves
    // them on, so another can be typed straight away.
    if (m_edicao) {
        Command1_Habilitado = Command2_Habilitado = false;
        m_ctx.msg->aviso(QStringLiteral("Dados Gravados com Sucesso!"), m_ctx.g->TituloSistema, Icone::Informacao);
    }
    return true;
}

// Deletes the row being edited, and only after an explicit Sim; any other answer leaves everything
// as it was.
void ResumoDiario::Command2_Click() {
    if (!m_edicao || !Command2_Habilitado)
        return;
    if (m_ctx.msg->mostrar({QString(), QStringLiteral("Deseja Excluir Movimento ?"), Icone::Nenhum, Botoes::SimNaoCancelar,
                            3}) != Resposta::Sim)
        return;
    m_ctx.g->RotinaAtual = QStringLiteral("Frm_Consumidor.Command2_Click");
    ErroBanco e;
    QSqlDatabase db = Banco::conexao(Sintegra::FonteTb61Manual(m_ctx), &e);
    if (!db.isOpen()) {
        Funcoes_Genericas::MostraErroBD(m_ctx, e);
        return;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM Tb_61 WHERE Cod_61 = :cod"));
    q.bindValue(QStringLiteral(":cod"), m_cod);
    if (!q.exec()) {
        Funcoes_Genericas::MostraErroBD(m_ctx, erroDe(q));
        return;
    }
    Limpa_Dados();
    // The row behind m_cod is gone, so neither saving nor deleting it again may be offered.
    Command1_Habilitado = Command2_Habilitado = false;
}

bool ResumoDiario::Command4_Click() const { return m_edicao; }

// ---- Frm_Consulta_Consumidor ----

ConsultaNF2::ConsultaNF2(Contexto& ctx) : m_ctx(ctx) {
    // The second entry of each column below names a field of the select list in ler; renaming one
    // means changing both.
    const auto data = [](const QVariant& v) { return v.toDate().toString(kFormatoDataResumo); };
    // "#0.00" with the Brazilian decimal comma.
    const auto valor = [](const QVariant& v) { return textoBrasil(Dinheiro::centavos(Exato::doBanco(v, 2)), false); };
    const Qt::Alignment direita = Qt::AlignRight | Qt::AlignVCenter;
    m_notas.definirColunas({{QStringLiteral("DATA MOV."), QStringLiteral("DATA"), data},
                            {QStringLiteral("NF"), QStringLiteral("NF"), {}, direita},
                            {QStringLiteral("Total NF"), QStringLiteral("TOTAL_NF"), valor, direita},
                            {QStringLiteral("Desconto"), QStringLiteral("DESCONTO"), valor, direita},
                            {QStringLiteral("Valor"), QStringLiteral("VALOR_NF"), valor, direita},
                            {QStringLiteral("Status"), QStringLiteral("STATUS"), {}, direita}});
}

void ConsultaNF2::Form_Load() {
    m_periodo.reset();
    ler();
    // The search is switched off only when both lists are empty. totaisDia is also empty after a
    // failed read, since ler clears it first.
    if (m_notas.linhas() == 0 && totaisDia.empty())
        pesquisaHabilitada = false;
}

// Reads the invoices first, then the day totals from their own source. A failure on the invoices
// returns before the totals are tried, leaving totaisDia empty instead of showing rows of an
// earlier period.
void ConsultaNF2::ler() {
    m_ctx.g->RotinaAtual = QStringLiteral("Frm_Consulta_Consumidor");
    totaisDia.clear();
    const auto fonte = Sintegra::FonteNotasModelo2(m_ctx);
    if (!fonte) {
        // The invoices are on the server alone: nothing stands in for them.
        m_notas.definirConsulta({});
        m_ctx.msg->mostrar({m_ctx.g->TituloSistema, QStringLiteral("Sem Comunicação com o Servidor !"),
                            Icone::Critico, Botoes::Ok, 1});
        return;
    }
    ConsultaLista c;
    c.fonte = *fonte;
    c.colunas = QStringLiteral("DATA, NF, TOTAL_NF, DESCONTO, VALOR_NF, STATUS");
    c.origem = QStringLiteral("Tb_NF2");
    c.chave = QStringLiteral("NF");
    if (m_periodo) {
        // BETWEEN includes both ends, so a period from one day to the same day lists that day.
        c.filtro = QStringLiteral("DATA BETWEEN :i AND :f");
        c.binds = {{QStringLiteral(":i"), m_periodo->first}, {QStringLiteral(":f"), m_periodo->second}};
        c.ordem = QStringLiteral("DATA");
    } else {
        c.ordem = QStringLiteral("NF");
    }
    m_notas.definirConsulta(c);
    if (!m_notas.contar() || !m_notas.primeira()) {
        Funcoes_Genericas::MostraErroBD(m_ctx, m_notas.erro());
        return;
    }
    ErroBanco e;
    QSqlDatabase manual = Banco::conexao(Sintegra::FonteTb61Manual(m_ctx), &e);
    if (!manual.isOpen()) {
        Funcoes_Genericas::MostraErroBD(m_ctx, e);
        return;
    }
    QSqlQuery m(manual);
    // The rows are read once from first to last, so Qt needn't keep earlier ones; this has to be
    // set before the query runs.
    m.setForwardOnly(true);
    const QString sql = QStringLiteral("SELECT Cod_61, Data_Mov, NF_Ini, NF_Fim, CF, Total, BC, ST, Valor_ICMS, IFF, "
                                       "Outras FROM Tb_61");
    if (m_periodo) {
        m.prepare(sql + QStringLiteral(" WHERE Data_Mov BETWEEN :i AND :f ORDER BY Data_Mov, Cod_61"));
        m.bindValue(QStringLiteral(":i"), m_periodo->first);
        m.bindValue(QStringLiteral(":f"), m_periodo->second);
    } else {
        m.prepare(sql + QStringLiteral(" ORDER BY Data_Mov, Cod_61"));
    }
    if (!m.exec()) {
        Funcoes_Genericas::MostraErroBD(m_ctx, erroDe(m));
        return;
    }
    while (m.next())
        totaisDia.push_back(lerLinhaTb61(m));
}

// Equal dates are accepted as a one-day period. A refusal clears both boxes but leaves m_periodo
// and the lists as they were.
void ConsultaNF2::Cmd_OK_Click() {
    const QDate inicio = QDate::fromString(Msk_Dt_Inicial, QStringLiteral("dd/MM/yyyy"));
    const QDate fim = QDate::fromString(Msk_Dt_Final, QStringLiteral("dd/MM/yyyy"));
    QString recusa;
    if (!inicio.isValid() || !fim.isValid())
        recusa = QStringLiteral("Datas Incorretas");
    else if (inicio > fim)
        recusa = QStringLiteral("Data Inicial maior que Data Final");
    if (!recusa.isEmpty()) {
        m_ctx.msg->mostrar({QString(), recusa, Icone::Critico, Botoes::Ok, 1});
        Msk_Dt_Inicial = Msk_Dt_Final = QString::fromLatin1(ResumoDiario::MascaraVazia);
        foco = QStringLiteral("Msk_Dt_Inicial");
        return;
    }
    m_periodo = std::make_pair(inicio, fim);
    ler();
}

void ConsultaNF2::Cmd_Todos_Click() {
    m_periodo.reset();
    ler();
}

void ConsultaNF2::AbreMovimento(const std::optional<LinhaTb61>& linha) {
    // Set before Form_Load, which reads the flag to choose between editing and adding.
    m_ctx.g->ConsumidorEmEdicao = linha ? 1 : 0;
    ResumoDiario resumo(m_ctx);
    resumo.Form_Load(linha);
    const bool porSair = mostraResumo ? mostraResumo(resumo) : false;
    // After adding, the lists are always read again; after opening a stored row, only when the
    // window callback returned true. Without a callback the result counts as false.
    if (porSair || !linha)
        ler();
}

} // namespace lumivo

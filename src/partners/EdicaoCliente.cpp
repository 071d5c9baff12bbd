/*
 * Runs the customer edit window: it moves between the modes Novo, Altera and empty, checks the
 * boxes, and inserts, changes or deletes a row of CLIENTES in the local source. DefineAcao begins
 * and ends a mode and sets the enabled states with it. btOK_Click then runs ValidaDados and
 * GravaCliente, and a successful save returns to the empty mode. The boxes are public members,
 * filled from outside before an event is called. The card choice is held twice: opcaoCartao
 * decides what is checked and stored, and ClienteCartao in the global state carries it beyond this
 * object.
 */
#include "partners/EdicaoCliente.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/Variaveis_Globais.h"

namespace lumivo {

namespace {

const QString TabelaEdicao = QStringLiteral("CLIENTES");
const QString Novo = QStringLiteral("Novo");
const QString Altera = QStringLiteral("Altera");

// A box left blank is stored as an empty text, not as Null.
QString comoDigitado(const QString& t) { return t.isNull() ? QStringLiteral("") : t; }

} // namespace

EdicaoCliente::EdicaoCliente(Contexto& ctx) : m_ctx(ctx) {
    m_bd.apontar(Funcoes_Genericas::FonteLocal(ctx));
    // At load a normal customer's card boxes stay disabled.
    m_cartao = m_ctx.g->ClienteCartao == 1;
}

void EdicaoCliente::DefineAcao(const QString& acao) {
    // Everything is enabled first and each branch takes back what its mode does not allow. Novo
    // clears codigo because the row has no key yet; Altera keeps it, since GravaCliente and
    // btExcluir_Click find the row by it.
    m_opcoes = true;
    m_caixas = true;
    // The card boxes follow the option selected, not what an earlier customer left in the flag.
    m_cartao = opcaoCartao;
    m_excluir = true;
    if (acao == Altera) {
        m_modo = Altera;
        m_foco = QStringLiteral("txtNome");
    } else if (acao == Novo) {
        m_modo = Novo;
        codigo.clear();
        m_excluir = false;
        m_foco = QStringLiteral("Opt_Normal");
    } else {
        m_modo.clear();
        codigo.clear();
        m_opcoes = false;
        m_caixas = false;
        m_excluir = false;
    }
}

void EdicaoCliente::LimpaTela() {
    // matricula and pd become empty here, not the single blank they start with; ValidaDados trims
    // both, so either form counts as missing. The option flags are left as they are.
    for (QString* caixa : {&codigo, &nome, &cpf, &endereco, &cidade, &bairro, &uf, &telefone, &matricula, &pd})
        *caixa = QStringLiteral("");
    // A status of "1" already passes the numeric test in ValidaDados.
    status = QStringLiteral("1");
}

void EdicaoCliente::Form_Activate() {
    // Only the first activation sets the window up; a later one would otherwise start the mode
    // again over what was typed.
    if (m_ativado)
        return;
    m_ativado = true;
    if (tag == Altera) {
        DefineAcao(Altera);
        return;
    }
    // With nome and codigo empty, btOK_Click takes its first branch, which starts the mode Novo
    // and puts the caption back to "&OK".
    m_legendaOK = Novo;
    btOK_Click();
    m_ctx.msg->aviso(QStringLiteral("Escolha o tipo de Cliente"), m_ctx.g->TituloSistema, Icone::Informacao);
}

void EdicaoCliente::btOK_Click() {
    m_ctx.g->RotinaAtual = QStringLiteral("frmClienteEdit_btOK_Click()");
    if (nome.isEmpty() && codigo.isEmpty()) {
        DefineAcao(Novo);
        LimpaTela();
        m_legendaOK = QStringLiteral("&OK");
        return;
    }
    if (m_modo != Altera && m_modo != Novo)
        return;
    if (!ValidaDados())
        return;
    const QString modo = m_modo;
    if (!GravaCliente()) {
        // The mode and the boxes stay as they are, so the user can correct the data and press OK
        // again.
        m_ctx.msg->mostrar({QString(), QStringLiteral("Erro ao Gravar Dados"), Icone::Nenhum, Botoes::Ok, 1});
        return;
    }
    if (modo == Altera) {
        DefineAcao(QString());
        m_legendaOK = Novo;
        LimpaTela();
    } else {
        // The row is already stored when this runs. The test is needed because calling an empty
        // std::function throws.
        if (novoGravado)
            novoGravado();
        DefineAcao(QString());
        LimpaTela();
    }
}

bool EdicaoCliente::ValidaDados() {
    struct Verificacao {
        bool falhou;
        const char* texto;
        const char* caixa;
    };
    bool numerico = false;
    (void)status.toInt(&numerico);
    // toInt also accepts a sign or a leading blank, so the first character must be a digit too:
    // "1" passes, while "-1" and " 1" fail.
    numerico = numerico && !status.isEmpty() && status.at(0).isDigit();
    // The card number and PD hold a single blank until they are first typed: blank is empty.
    const Verificacao verificacoes[] = {
        {nome.isEmpty(), "Entre com o Nome do Cliente", "txtNome"},
        {cpf.isEmpty(), "Entre com o CPF", "txtCPF"},
        {opcaoCartao && matricula.trimmed().isEmpty(), "Entre com a Matricula do Cartão", "Txt_Matricula"},
        {opcaoCartao && pd.trimmed().isEmpty(), "Entre com PD", "Txt_PD"},
        {endereco.isEmpty(), "Entre com o Endereço", "txtEndereco"},
        {bairro.isEmpty(), "Entre com o Bairro", "txtBairro"},
        {cidade.isEmpty(), "Entre com a Cidade", "txtCidade"},
        {uf.isEmpty(), "Entre com o Estado", "txtUF"},
        {telefone.isEmpty(), "Entre com o Telefone", "txtTelefone"},
        {!numerico, "Status do cliente deve ser numérico", "txtStatus"},
    };
    // The first failure ends the check, so the table's order is the order of the messages: with
    // the name and the city both blank, only the name is reported and txtNome gets the focus.
    for (const Verificacao& v : verificacoes) {
        if (!v.falhou)
            continue;
        // The messages carry accents and are decoded as UTF-8; the box names are plain ASCII.
        m_ctx.msg->mostrar({QString(), QString::fromUtf8(v.texto), Icone::Nenhum, Botoes::Ok, 1});
        const QString caixa = QString::fromLatin1(v.caixa);
        // A card box is enabled before it is given the focus.
        if (caixa == QLatin1String("Txt_Matricula") || caixa == QLatin1String("Txt_PD"))
            m_cartao = true;
        m_foco = caixa;
        return false;
    }
    return true;
}

bool EdicaoCliente::GravaCliente() {
    m_ctx.g->RotinaAtual = QStringLiteral("frmClienteEdit_GravaCliente()");
    if (m_modo == Altera) {
        bool ok = false;
        const qint64 chave = codigo.trimmed().toLongLong(&ok);
        if (!ok || !m_bd.abrirTabela(TabelaEdicao, QStringLiteral("ID_CODIGO = :c"),
                                     {{QStringLiteral(":c"), chave}}))
            return false;
        m_bd.primeiro();
        // The query can succeed and still find no row, for instance when the customer was deleted
        // in the meantime; there is then nothing to change.
        if (m_bd.eof())
            return false;
    } else {
        if (!m_bd.abrirTabela(TabelaEdicao, QStringLiteral("1 = 0")))
            return false;
        m_bd.novo();
    }
    // The type stored is the option selected now.
    m_ctx.g->ClienteCartao = opcaoCartao ? 1 : 0;
    // Mat_Cartao and DP are written for a card customer only. Turning a stored card customer into
    // a normal one sets Tipo_Cli to 0 and does not touch those two columns.
    if (opcaoCartao) {
        m_bd.definir(QStringLiteral("Tipo_Cli"), 1);
        m_bd.definir(QStringLiteral("Mat_Cartao"), matricula.trimmed());
        m_bd.definir(QStringLiteral("DP"), pd.trimmed());
    } else {
        m_bd.definir(QStringLiteral("Tipo_Cli"), 0);
    }
    m_bd.definir(QStringLiteral("NOME"), comoDigitado(nome));
    m_bd.definir(QStringLiteral("CPF"), comoDigitado(cpf));
    m_bd.definir(QStringLiteral("ENDERECO"), comoDigitado(endereco));
    m_bd.definir(QStringLiteral("CIDADE"), comoDigitado(cidade));
    m_bd.definir(QStringLiteral("BAIRRO"), comoDigitado(bairro));
    m_bd.definir(QStringLiteral("UF"), comoDigitado(uf));
    m_bd.definir(QStringLiteral("Telefone"), comoDigitado(telefone));
    m_bd.definir(QStringLiteral("STATUS"), comoDigitado(status));
    // A refused row is dropped with the cursor's next read.
    return m_bd.gravar();
}

void EdicaoCliente::btExcluir_Click() {
    if (m_modo != Altera)
        return;
    const Resposta r =
        m_ctx.msg->mostrar({QString(), QStringLiteral("Deseja Excluir Cliente ?"), Icone::Nenhum, Botoes::SimNaoCancelar, 2});
    if (r != Resposta::Sim)
        return;
    bool ok = false;
    const qint64 chave = codigo.trimmed().toLongLong(&ok);
    if (!ok ||
        !m_bd.abrirTabela(TabelaEdicao, QStringLiteral("ID_CODIGO = :c"), {{QStringLiteral(":c"), chave}})) {
        m_ctx.msg->mostrar({QString(), QStringLiteral("Erro ao Gravar Dados"), Icone::Nenhum, Botoes::Ok, 1});
        return;
    }
    m_bd.primeiro();
    // A row that is already gone counts as deleted and the boxes are cleared; only a row that was
    // found and could not be removed is an error.
    if (!m_bd.eof() && !m_bd.excluir()) {
        m_ctx.msg->mostrar({QString(), QStringLiteral("Erro ao Gravar Dados"), Icone::Nenhum, Botoes::Ok, 1});
        return;
    }
    DefineAcao(QString());
    LimpaTela();
}

void EdicaoCliente::btLimpar_Click() {
    // The button works in two steps: within a mode it leaves the mode and clears the boxes, and
    // with no mode it closes the window.
    if (!m_modo.isEmpty()) {
        DefineAcao(QString());
        LimpaTela();
        return;
    }
    fecha();
}

void EdicaoCliente::btCancelar_Click() {
    // This way of closing resets the shared card flag; closing through fechadoPelaCaixa or
    // btLimpar_Click leaves it as it was.
    m_ctx.g->ClienteCartao = 0;
    fecha();
}

void EdicaoCliente::fechadoPelaCaixa() { fecha(); }

void EdicaoCliente::fecha() {
    m_fechado = true;
    // The tag is emptied so that Altera does not outlast this customer.
    tag.clear();
}

// The two flags must stay opposite, so each click sets both. m_cartao and ClienteCartao follow
// only when the option loses the focus.
void EdicaoCliente::Opt_Cartao_Click() {
    opcaoCartao = true;
    opcaoNormal = false;
}

void EdicaoCliente::Opt_Normal_Click() {
    opcaoNormal = true;
    opcaoCartao = false;
}

void EdicaoCliente::Opt_Cartao_LostFocus() {
    if (opcaoCartao && !opcaoNormal) {
        m_cartao = true;
        m_ctx.g->ClienteCartao = 1;
    }
}

void EdicaoCliente::Opt_Normal_LostFocus() {
    // Disabling the card boxes keeps their text; with opcaoCartao false, neither ValidaDados nor
    // GravaCliente uses it.
    if (opcaoNormal && !opcaoCartao) {
        m_cartao = false;
        m_ctx.g->ClienteCartao = 0;
    }
}

} // namespace lumivo

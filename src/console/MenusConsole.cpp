/*
 * Builds one table of the console's controls and keeps an enabled and a visible flag for every
 * named one, so the rest of the console can switch them by name. The constructor fills the state
 * map from the table, and the compound routines then work through habilitar and ocultar, which
 * change one flag and report only a real change through aoMudar. Enabled and visible are
 * independent: no routine here derives one from the other, or a child's state from its parent's.
 * The print lock adds a snapshot that its release writes back, so lock and release belong
 * together.
 */
#include "console/MenusConsole.h"

#include "base/Contexto.h"
#include "console/Console.h"

#include <algorithm>

namespace lumivo {

namespace {

using D = DefinicaoControle;

// Top-level menus start disabled unless told otherwise, while entries start enabled. An entry that
// is on therefore still sits under a menu that is off until the menu itself is switched on.
D menu(const char* nome, const char* legenda, bool habilitado = false) {
    return {D::Menu, QString::fromUtf8(nome), QString::fromUtf8(legenda), {}, habilitado, true};
}
D entrada(const char* pai, const char* nome, const char* legenda, bool habilitado = true) {
    return {D::Entrada, QString::fromUtf8(nome), QString::fromUtf8(legenda), QString::fromUtf8(pai), habilitado, true};
}
// A separator has no name, so it could not be told apart in a map keyed by name; the constructor
// leaves it out for that reason.
D separador(const char* pai) { return {D::Separador, {}, {}, QString::fromUtf8(pai), false, true}; }
// The parameters come as visible, enabled, but the structure holds enabled, visible, so the two
// are swapped on return. For example, btAtualizaStatus is given false, true and loads hidden but
// enabled.
D botao(const char* quadro, const char* nome, bool visivel = true, bool habilitado = false,
        const char* legenda = "") {
    return {D::Botao, QString::fromUtf8(nome), QString::fromUtf8(legenda), QString::fromUtf8(quadro), habilitado,
            visivel};
}

// The console as it loads: the menus that the device decides on are off, the buttons are off,
// and the controls that only the code runs are hidden.
QVector<D> montarControles() {
    // Names must be unique, because each one is a key of the state map. An entry can itself be a
    // parent, as mnuCompras is for two entries, and it is listed before its children.
    return {
        menu("menu1", "&Operações"),
        entrada("menu1", "mnIniciodia", "Início do Turno"),
        entrada("menu1", "mnfimDia", "Fim do Turno"),
        entrada("menu1", "mnvendaitem", "&VENDA"),
        separador("menu1"),
        entrada("menu1", "mnCancCupomAtual", "Cancela Cupom Atual"),
        entrada("menu1", "mnCanUltCupom", "Cancela Último Cupom"),
        entrada("menu1", "mnu_Operacoes_Inutilizar", "Inutilizar NFC-e"),
        separador("menu1"),
        entrada("menu1", "mnAbreGaveta", "Abrir &Gaveta"),
        entrada("menu1", "mnReinicio", "&Inicializar Impressora"),
        separador("menu1"),
        entrada("menu1", "mnu_FundodeCaixa", "F&undo de Caixa - Suprimento"),
        entrada("menu1", "mnu_Sangria", "&Sangria"),

        menu("mnuConsutas", "Co&nsultas"),
        entrada("mnuConsutas", "mnuConsutasCupom", "&Cupons Emitidos", false),
        entrada("mnuConsutas", "mnuConsutasExtratoProd", "&Extrato Produtos", false),
        entrada("mnuConsutas", "mn_Cons_Movimentacao", "&Movimentação", false),
        entrada("mnuConsutas", "mnuConsutasNF", "&NF Modelo 1 - Único", false),
        entrada("mnuConsutas", "mnuConsutasNFCons", "NF &Modelo 2", false),
        entrada("mnuConsutas", "Mnu_Consulta_NFS", "Notas Fiscais"),
        entrada("mnuConsutas", "mnuConsutasProd", "&Produtos"),

        menu("menu2", "&Cadastro"),
        entrada("menu2", "mnProdutos", "&Produtos", false),
        entrada("menu2", "mnuCompras", "&Notas Fiscais"),
        entrada("mnuCompras", "mnu_NF_Cadastro", "&Entrada de Produtos"),
        entrada("mnuCompras", "mnu_NF_Consumidor", "&Registro Manual de Documento", false),
        entrada("menu2", "mnClientes", "Cliente&s", false),
        entrada("menu2", "mnParam", "Para&metros", false),
        entrada("menu2", "mnu_Contador", "&Contador", false),

        menu("menu4", "&Leitura"),
        entrada("menu4", "mnleituraX", "Leitura &X"),

        menu("mnu_TEF", "&Tef"),
        entrada("mnu_TEF", "mnu_tef_gerenciador", "&Funções Administrativas"),

        menu("mnu_Sintegra", "S&integra"),
        menu("menu5", "&Sair", true),

        botao("Operações", "Cmd_InicioDia"),
        botao("Operações", "Cmd_Vendas"),
        botao("Operações", "Cmd_FimDia"),
        botao("Cadastro", "Cmd_Paramentros"),
        botao("Cadastro", "Cmd_X"),
        botao("Cadastro", "Cmd_MF"),
        botao("Cadastro", "Cmd_CadProdutos", false),
        botao("Cadastro", "Cmd_CadCliente", false),
        botao("Ferramentas", "Cmd_Admin", false),
        botao("Ferramentas", "Cmd_MenuFiscal", false),
        botao("Ferramentas", "Cmd_ChamadoON"),
        botao("Status do PDV", "btAtualizaStatus", false, true, "Inicializa ECF [ENTER]"),
        botao("Status do PDV", "btAtualizaSistema", true, true, "Refresh [F5]"),
    };
}

// Both HabilitaMenus and BloqueiaMenus run through this list. Cmd_MenuFiscal stays out because the
// locked state turns it on while it turns these off. Each name must exist in the table, or
// habilitar asserts.
const QStringList BotoesOperacao = {
    QStringLiteral("Cmd_InicioDia"), QStringLiteral("Cmd_FimDia"),      QStringLiteral("Cmd_Vendas"),
    QStringLiteral("Cmd_CadProdutos"), QStringLiteral("Cmd_CadCliente"), QStringLiteral("Cmd_X"),
    QStringLiteral("Cmd_MF"),          QStringLiteral("Cmd_Admin"),      QStringLiteral("Cmd_Paramentros"),
};

} // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const QVector<DefinicaoControle>& MenusConsole::controles() {
    static const QVector<DefinicaoControle> c = montarControles();
    return c;
}

// "Status do PDV" also has buttons in the table but is not returned here.
QStringList MenusConsole::quadros() {
    return {QStringLiteral("Operações"), QStringLiteral("Cadastro"), QStringLiteral("Ferramentas")};
}

// Nothing is reported to aoMudar while the map is filled, so a window has to read the initial
// state itself.
MenusConsole::MenusConsole() {
    for (const DefinicaoControle& d : controles())
        if (d.tipo != DefinicaoControle::Separador)
            m_estado.insert(d.nome, {d.habilitado, d.visivel});
}

// An unknown name reads as enabled and visible, since value() then returns a default Estado with
// both flags true. Use existe to tell the cases apart.
bool MenusConsole::habilitado(const QString& nome) const { return m_estado.value(nome).habilitado; }
bool MenusConsole::visivel(const QString& nome) const { return m_estado.value(nome).visivel; }

void MenusConsole::avisar(const QString& nome) {
    if (aoMudar)
        aoMudar(nome);
}

// find is used so that a mistyped name does not create an entry: it asserts in debug builds and is
// ignored in release builds.
void MenusConsole::habilitar(const QString& nome, bool sim) {
    auto it = m_estado.find(nome);
    Q_ASSERT_X(it != m_estado.end(), "MenusConsole", qPrintable(nome));
    if (it == m_estado.end() || it->habilitado == sim)
        return;
    // The flag changes before the report, so a handler that asks habilitado already gets the new
    // value.
    it->habilitado = sim;
    avisar(nome);
}

void MenusConsole::ocultar(const QString& nome) {
    auto it = m_estado.find(nome);
    Q_ASSERT_X(it != m_estado.end(), "MenusConsole", qPrintable(nome));
    if (it == m_estado.end() || !it->visivel)
        return;
    it->visivel = false;
    avisar(nome);
}

void MenusConsole::exibir(const QString& nome) {
    auto it = m_estado.find(nome);
    Q_ASSERT_X(it != m_estado.end(), "MenusConsole", qPrintable(nome));
    if (it == m_estado.end() || it->visivel)
        return;
    it->visivel = true;
    avisar(nome);
}

// The order is that of the map's keys. Hidden controls are included when enabled, as
// btAtualizaStatus is at load.
QStringList MenusConsole::habilitados() const {
    QStringList r;
    for (auto it = m_estado.cbegin(); it != m_estado.cend(); ++it)
        if (it->habilitado)
            r << it.key();
    return r;
}

QStringList MenusConsole::desabilitados() const {
    QStringList r;
    for (auto it = m_estado.cbegin(); it != m_estado.cend(); ++it)
        if (!it->habilitado)
            r << it.key();
    return r;
}

QStringList MenusConsole::ocultos() const {
    QStringList r;
    for (auto it = m_estado.cbegin(); it != m_estado.cend(); ++it)
        if (!it->visivel)
            r << it.key();
    return r;
}

void MenusConsole::HabilitaMenus(bool sim, bool modoRede) {
    for (const char* nome : {"menu1", "menu2", "menu4", "mnu_Sintegra", "mnuConsutas", "mnProdutos", "mnParam",
                             "mnuConsutasExtratoProd", "mnuConsutasNF", "mnuConsutasNFCons", "mnClientes",
                             "mnuConsutasCupom", "mnu_Contador", "mn_Cons_Movimentacao"})
        habilitar(QString::fromUtf8(nome), sim);
    // This loop also sets Cmd_CadProdutos, so the network-mode switch-off must come after it.
    for (const QString& b : BotoesOperacao)
        habilitar(b, sim);
    habilitar(QStringLiteral("Cmd_MenuFiscal"), sim);

    desabilitar(QStringLiteral("mnu_NF_Consumidor"));
    habilitar(QStringLiteral("mnu_TEF"));
    habilitar(QStringLiteral("Cmd_ChamadoON"));
    if (modoRede)
        desabilitar(QStringLiteral("Cmd_CadProdutos"));
}

// The menus menu2 and mnuConsutas are turned on as parents, then most of their entries are turned
// off one by one. Only enabled flags change, so btAtualizaStatus stays hidden if it was hidden.
void MenusConsole::BloqueiaMenus() {
    for (const char* nome : {"menu2", "mnuConsutas", "mnu_Sintegra", "mnu_TEF", "mnuConsutasProd", "mnu_NF_Consumidor",
                             "mnParam", "btAtualizaStatus", "Cmd_MenuFiscal"})
        habilitar(QString::fromUtf8(nome));
    for (const char* nome : {"menu1", "menu4", "mnProdutos", "mnClientes", "mnu_NF_Cadastro", "mnuConsutasExtratoProd",
                             "mnuConsutasNF", "mnuConsutasNFCons", "mn_Cons_Movimentacao", "mnuConsutasCupom",
                             "mnu_Contador", "btAtualizaSistema"})
        desabilitar(QString::fromUtf8(nome));
    for (const QString& b : BotoesOperacao)
        desabilitar(b);
}

// Hiding survives a later HabilitaMenus, which touches only the enabled flag. Cmd_CadProdutos is
// merely disabled, so HabilitaMenus(true, false) turns it on again.
void MenusConsole::OcultaMenusRetaguarda() {
    for (const char* nome :
         {"mnuConsutasExtratoProd", "mnuConsutasNF", "mnuConsutasNFCons", "mnProdutos", "mnClientes", "mnu_Sintegra"})
        ocultar(QString::fromUtf8(nome));
    desabilitar(QStringLiteral("Cmd_CadProdutos"));
}

// "Form2" is not in the state map, so a handler must read janelaHabilitada for it;
// habilitado("Form2") would answer true regardless.
void MenusConsole::habilitarJanela(bool sim) {
    if (m_janelaHabilitada == sim)
        return;
    m_janelaHabilitada = sim;
    avisar(QStringLiteral("Form2"));
}

void MenusConsole::TravaMenusImpressao(bool travar) {
    static const char* const controles[] = {"menu1", "menu2", "menu4", "menu5", "mnu_TEF", "btAtualizaSistema",
                                            "btAtualizaStatus"};
    if (travar) {
        // A second lock keeps the state from before the first.
        if (m_antesDaImpressao.isEmpty())
            for (const char* nome : controles)
                m_antesDaImpressao.insert(QString::fromUtf8(nome), habilitado(QString::fromUtf8(nome)));
        // Runs on a repeated lock too, which catches a control enabled since the first one.
        for (const char* nome : controles)
            desabilitar(QString::fromUtf8(nome));
        return;
    }
    // With menu1 on and menu4 off before the lock, the release turns on only menu1. Changes made
    // to these controls during the lock are overwritten. A handler of aoMudar must not call this
    // method here, as the loop walks the map that the method alters.
    for (auto it = m_antesDaImpressao.cbegin(); it != m_antesDaImpressao.cend(); ++it)
        habilitar(it.key(), it.value());
    m_antesDaImpressao.clear();
}

namespace Funcoes_Genericas {

void BloqueiaMenus(Contexto& ctx) {
    if (ctx.console)
        ctx.console->menus().BloqueiaMenus();
}

void OcultaMenusRetaguarda(Contexto& ctx) {
    if (ctx.console)
        ctx.console->menus().OcultaMenusRetaguarda();
}

} // namespace Funcoes_Genericas
} // namespace lumivo

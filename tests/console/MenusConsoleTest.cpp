// The console's menu states: the window as it loads, all on, all off, locked, back office hidden.

#include "console/MenusConsole.h"
#include "ConsoleTeste.h"

namespace lumivo::teste {
namespace {

// Takes the list by value, so the constants below stay as written. Both sides of a comparison with
// ocultos() then have the same order, whatever order the names were listed in.
QStringList ordenada(QStringList l) {
    l.sort();
    return l;
}

// Menus and entries that follow the ligar argument of HabilitaMenus alone; network mode makes no
// difference to them.
const QStringList MenusEEntradasLigadas = {
    "menu1", "menu2", "menu4", "mnu_Sintegra", "mnuConsutas", "mnProdutos", "mnParam", "mnuConsutasExtratoProd",
    "mnuConsutasNF", "mnuConsutasNFCons", "mnClientes", "mnuConsutasCupom", "mnu_Contador", "mn_Cons_Movimentacao"};
// Buttons that follow ligar too, except that Cmd_CadProdutos stays off in network mode.
const QStringList BotoesLigados = {"Cmd_InicioDia", "Cmd_FimDia",      "Cmd_Vendas", "Cmd_CadProdutos",
                                   "Cmd_CadCliente", "Cmd_X",          "Cmd_MF",     "Cmd_Admin",
                                   "Cmd_Paramentros", "Cmd_MenuFiscal"};
// Hidden from the start. Four of these are also in BotoesLigados: visible and enabled are separate
// states, and switching one leaves the other alone.
const QStringList OcultosAoCarregar = {"Cmd_CadProdutos", "Cmd_CadCliente", "Cmd_Admin", "Cmd_MenuFiscal",
                                       "btAtualizaStatus"};

TEST(MenusConsole, AoCarregarBotoesDesligadosEOsDoCodigoOcultos) {
    MenusConsole m;
    for (const char* b : {"Cmd_InicioDia", "Cmd_Vendas", "Cmd_FimDia", "Cmd_Paramentros", "Cmd_X", "Cmd_MF",
                          "Cmd_CadProdutos", "Cmd_CadCliente", "Cmd_Admin", "Cmd_MenuFiscal", "Cmd_ChamadoON"})
        EXPECT_FALSE(m.habilitado(QString::fromLatin1(b))) << b;
    EXPECT_EQ(m.ocultos(), ordenada(OcultosAoCarregar));
    EXPECT_TRUE(m.habilitado("menu5"));
    EXPECT_FALSE(m.habilitado("menu1"));
}

TEST(MenusConsole, HabilitaMenusLigaEDesligaJuntosComAsExcecoesFixas) {
    struct Caso {
        bool ligar, rede;
    };
    for (const Caso c : {Caso{true, false}, Caso{true, true}, Caso{false, false}, Caso{false, true}}) {
        SCOPED_TRACE(testing::Message() << "ligar=" << c.ligar << " rede=" << c.rede);
        MenusConsole m;
        // Start from the opposite state, so every switch shows.
        m.HabilitaMenus(!c.ligar, false);
        m.HabilitaMenus(c.ligar, c.rede);
        for (const QString& n : MenusEEntradasLigadas)
            EXPECT_EQ(m.habilitado(n), c.ligar) << n.toStdString();
        // With ligar and rede both true, Cmd_CadProdutos expects true && !(true && true), which is
        // false, while Cmd_Vendas expects true. With ligar false the whole list is off.
        for (const QString& n : BotoesLigados)
            EXPECT_EQ(m.habilitado(n), c.ligar && !(c.rede && n == "Cmd_CadProdutos")) << n.toStdString();
        // These three come out the same in all four cases, so they depend on neither argument.
        EXPECT_FALSE(m.habilitado("mnu_NF_Consumidor"));
        EXPECT_TRUE(m.habilitado("mnu_TEF"));
        EXPECT_TRUE(m.habilitado("Cmd_ChamadoON"));
        // Hidden controls stay hidden whatever their enabled state.
        EXPECT_EQ(m.ocultos(), ordenada(OcultosAoCarregar));
    }
}

TEST(MenusConsole, BloqueiaMenusDeixaAlcancavelSoOQueNaoPrecisaDoDispositivo) {
    MenusConsole m;
    m.HabilitaMenus(true, false);
    // Taken before the lock, to find the controls that BloqueiaMenus should leave as they were.
    const QStringList antes = m.habilitados();
    m.BloqueiaMenus();

    // The lock also switches things on: HabilitaMenus leaves mnu_NF_Consumidor off, and here it
    // must be enabled. Cmd_MenuFiscal is enabled as well, though it is among the controls hidden
    // at load.
    const QStringList ligados = {"menu2",           "mnuConsutas",   "mnu_Sintegra", "mnu_TEF", "mnuConsutasProd",
                                 "mnu_NF_Consumidor", "mnParam",     "btAtualizaStatus", "Cmd_MenuFiscal"};
    const QStringList desligados = {"menu1",           "menu4",          "mnProdutos",       "mnClientes",
                                    "mnu_NF_Cadastro", "mnuConsutasExtratoProd", "mnuConsutasNF",
                                    "mnuConsutasNFCons", "mn_Cons_Movimentacao", "mnuConsutasCupom", "mnu_Contador",
                                    "Cmd_InicioDia",   "Cmd_FimDia",     "Cmd_Vendas",       "Cmd_CadProdutos",
                                    "Cmd_CadCliente",  "Cmd_X",          "Cmd_MF",           "Cmd_Admin",
                                    "Cmd_Paramentros", "btAtualizaSistema"};
    for (const QString& n : ligados)
        EXPECT_TRUE(m.habilitado(n)) << n.toStdString();
    for (const QString& n : desligados)
        EXPECT_FALSE(m.habilitado(n)) << n.toStdString();
    // Everything the table leaves out keeps its state.
    for (const QString& n : antes) {
        if (!ligados.contains(n) && !desligados.contains(n)) {
            EXPECT_TRUE(m.habilitado(n)) << n.toStdString();
        }
    }
    // Named one by one because the loop above checks just what antes happens to hold; a control
    // missing from that snapshot would go unnoticed there.
    for (const char* n : {"menu5", "Mnu_Consulta_NFS", "mnuCompras", "Cmd_ChamadoON", "mnIniciodia",
                          "mnu_tef_gerenciador", "mnAbreGaveta"})
        EXPECT_TRUE(m.habilitado(QString::fromLatin1(n))) << n;
}

TEST(MenusConsole, OcultaMenusRetaguardaEscondeParaSempre) {
    MenusConsole m;
    m.HabilitaMenus(true, false);
    m.OcultaMenusRetaguarda();
    QStringList esperados = OcultosAoCarregar;
    // Six menu entries join the five controls hidden at load, so eleven names are expected.
    esperados << "mnuConsutasExtratoProd" << "mnuConsutasNF" << "mnuConsutasNFCons" << "mnProdutos" << "mnClientes"
              << "mnu_Sintegra";
    EXPECT_EQ(m.ocultos(), ordenada(esperados));
    // HabilitaMenus(true, false) had switched this button on, so hiding the back office disables
    // it as well.
    EXPECT_FALSE(m.habilitado("Cmd_CadProdutos"));

    // Neither enabling everything nor locking may bring a hidden entry back.
    m.HabilitaMenus(true, false);
    m.BloqueiaMenus();
    EXPECT_EQ(m.ocultos(), ordenada(esperados));
    EXPECT_TRUE(m.habilitado("mnu_Sintegra")); // enabled, yet out of reach
}

TEST_F(ConsoleTeste, AsRotinasCompartilhadasChegamAoConsolePeloContexto) {
    EXPECT_EQ(a.ctx.console, &console);
    console.HabilitaMenus(true);
    Funcoes_Genericas::BloqueiaMenus(a.ctx);
    EXPECT_FALSE(console.menus().habilitado("menu1"));
    Funcoes_Genericas::OcultaMenusRetaguarda(a.ctx);
    EXPECT_FALSE(console.menus().visivel("mnClientes"));

    // The console takes network mode from the global state, so the one-argument call must now
    // leave the product button off.
    a.g.ModoRede = true;
    console.HabilitaMenus(true);
    EXPECT_FALSE(console.menus().habilitado("Cmd_CadProdutos"));

    // Without a console there is nothing to lock.
    a.ctx.console = nullptr;
    // There is no expectation to check; the test passes if the call returns with a null console.
    Funcoes_Genericas::BloqueiaMenus(a.ctx);
}

} // namespace
} // namespace lumivo::teste

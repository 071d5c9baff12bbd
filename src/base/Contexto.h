#pragma once
// What a module touches, handed to it in one piece: the shared state, the folders of this
// terminal, the ambient services (messages, clock, secrets, status line) and the named data
// cursors, each group owned by the window that owns it in the system.

#include "base/Cursor.h"
#include "base/ProdutosVenda.h"
#include "base/Variaveis_Globais.h"

#include <QString>

namespace lumivo {

class Mensagens;
class AbreArquivo;
class Relogio;
class CofreSegredos;
class Console;
class ServicosConsole;
class LinkSerial;
struct DriverECF;
struct TemporizadoresTef;
struct TelaVendaTef;

// Folders of this terminal. Absolute Windows paths of the system map under raizWindows.
struct Ambiente {
    QString pastaPrograma;   // the data folder: if.db, log/, the INI files
    QString raizWindows;     // where "C:\..." paths land; by default <pastaPrograma>/C
    QString pastaPlataforma; // stand-in device libraries
    QString executavel;      // the running program, for its digest

    static Ambiente padrao(const QString& pastaPrograma);
    // "C:\Retorno.txt" -> <raizWindows>/Retorno.txt; relative paths stay under pastaPrograma.
    // Below either folder each component takes the spelling of the entry that already exists,
    // in any case, so every spelling of one Windows path reaches one file.
    QString caminhoWindows(const QString& caminho) const;
};

// The console's status box (Form2.txtMsg); the window provides it, tests record it.
class LinhaStatus {
public:
    virtual ~LinhaStatus() = default;
    virtual void mostrar(const QString& texto) = 0;
    virtual QString texto() const = 0;
};

class LinhaStatusMemoria : public LinhaStatus {
public:
    void mostrar(const QString& t) override {
        m_texto = t;
        historico << t;
    }
    QString texto() const override { return m_texto; }
    QStringList historico;

private:
    QString m_texto;
};

// The console's shared cursors.
struct CursoresForm2 {
    Cursor Ado_Parametros{QStringLiteral("Ado_Parametros")};
    Cursor BD{QStringLiteral("BD")};
    Cursor BD_Geral{QStringLiteral("BD_Geral")};
    Cursor BD_Geral1{QStringLiteral("BD_Geral1")};
    Cursor BD_Prod{QStringLiteral("BD_Prod")};
    Cursor BD_Est{QStringLiteral("BD_Est")};
    Cursor Ado_ParametrosRede{QStringLiteral("Ado_ParametrosRede")};
    Cursor Ado_produtoRede{QStringLiteral("Ado_produtoRede")};
    Cursor Ado_ProdutoLocal{QStringLiteral("Ado_ProdutoLocal")};
    Cursor Ado_Atualiza{QStringLiteral("Ado_Atualiza")};
    Cursor Ado_Atualiza1{QStringLiteral("Ado_Atualiza1")};
    Cursor Ado_NFCe{QStringLiteral("Ado_NFCe")};
    Cursor Ado_NFCe_Item{QStringLiteral("Ado_NFCe_Item")};
    Cursor Ado_Totais{QStringLiteral("Ado_Totais")};
    Cursor Ado_XML{QStringLiteral("Ado_XML")};
    Cursor Ado_PrefixoGtin{QStringLiteral("Ado_PrefixoGtin")};
    // The same prefixes read from the local file, kept so that a note's items share one statement.
    Cursor Ado_PrefixoGtinLocal{QStringLiteral("Tb_PrefixoGtin")};
    Cursor Ado_Usuario{QStringLiteral("Ado_Usuario")};
    Cursor Ado_Usuario_Todos{QStringLiteral("Ado_Usuario_Todos")};
    Cursor Ado_Rede1{QStringLiteral("Ado_Rede1")};
    Cursor Ado_Rede2{QStringLiteral("Ado_Rede2")};
    Cursor Ado_Nuvem{QStringLiteral("Ado_Nuvem")};
    // How the sale reads its product list on BD: one product at a time by its code.
    ProdutosVenda produtosVenda;
};

// The sale screen's receipt cursors.
struct CursoresVendaItem {
    Cursor Ado_Cupom{QStringLiteral("frmVendaItem.Ado_Cupom")};
    Cursor Ado_Item{QStringLiteral("frmVendaItem.Ado_Item")};
};

// Cursors of the purchase-entry and product-list windows that the connect step points.
struct CursoresEntrada {
    Cursor Ado_Venda{QStringLiteral("Frm_Entrada.Ado_Venda")};
};
struct CursoresProdutos {
    Cursor Ado_Imp{QStringLiteral("frmProdutos.Ado_Imp")};
};

struct Contexto {
    EstadoGlobal* g = nullptr;
    Ambiente* amb = nullptr;
    Mensagens* msg = nullptr;
    Relogio* relogio = nullptr;
    CofreSegredos* cofre = nullptr;
    LinhaStatus* status = nullptr;
    CursoresForm2* form2 = nullptr;
    CursoresVendaItem* vendaItem = nullptr;
    CursoresEntrada* entrada = nullptr;
    CursoresProdutos* produtos = nullptr;
    Console* console = nullptr; // the console's routines and menu states (Form2 owns them); console code only
    ServicosConsole* servicosConsole = nullptr; // the same console, as the code below it sees it
    LinkSerial* MSComm1 = nullptr; // the console's serial control (a PortaSerial that Form2 owns)
    DriverECF* driverECF = nullptr; // printer libraries and sale-screen view of the fiscal driver
    TemporizadoresTef* temporizadoresTef = nullptr; // the sale screen's TEF timers (tef/Tef.h)
    TelaVendaTef* telaVendaTef = nullptr; // what the card-receipt printing shows on the sale screen
    AbreArquivo* abreArquivo = nullptr; // shows a generated file with its program; none: not shown
};

} // namespace lumivo

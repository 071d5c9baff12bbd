#pragma once
// The enabled and visible state of every menu, menu entry and button of the console, kept apart
// from the widgets: the routines that switch the console between its states (all on, all off,
// locked, back-office hidden) work on this model, and the window only reflects it.

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace lumivo {

struct Contexto;

// One control of the console as the window builds it.
struct DefinicaoControle {
    enum Tipo { Menu, Entrada, Separador, Botao };
    Tipo tipo;
    QString nome;    // objectName
    QString legenda; // caption ("" for the picture buttons)
    QString pai;     // the menu or frame it belongs to ("" for the top-level menus)
    bool habilitado = true;
    bool visivel = true;
};

class MenusConsole {
public:
    MenusConsole();

    // Every control in the order the window lays them out (menus, their entries, the buttons
    // frame by frame). Separators are listed for the layout but carry no state.
    static const QVector<DefinicaoControle>& controles();
    // The frames of picture buttons, in order: "Operações", "Cadastro", "Ferramentas".
    static QStringList quadros();

    bool existe(const QString& nome) const { return m_estado.contains(nome); }
    bool habilitado(const QString& nome) const;
    bool visivel(const QString& nome) const;

    void habilitar(const QString& nome, bool sim = true);
    void desabilitar(const QString& nome) { habilitar(nome, false); }
    void ocultar(const QString& nome);
    void exibir(const QString& nome);

    // Names, sorted, of the controls in each state.
    QStringList habilitados() const;
    QStringList desabilitados() const;
    QStringList ocultos() const;

    // All on or all off; "&Tef" and Cmd_ChamadoON always on, "&Registro Manual de Documento"
    // always off, Cmd_CadProdutos off in network mode.
    void HabilitaMenus(bool habilitar, bool modoRede);
    // The locked state: only what the back office needs without a working device stays reachable.
    void BloqueiaMenus();
    // Back-office entries that a network terminal does not offer; nothing shows them again.
    void OcultaMenusRetaguarda();

    // While a linked receipt or a management report prints: the window itself (Form2.Enabled,
    // reported to aoMudar as "Form2"), and the five menus and two buttons a report locks, which
    // the release gives back as they were before the lock.
    bool janelaHabilitada() const { return m_janelaHabilitada; }
    void habilitarJanela(bool sim);
    void TravaMenusImpressao(bool travar);

    // Called with the control's name after each change, so the window can follow.
    std::function<void(const QString&)> aoMudar;

private:
    struct Estado {
        bool habilitado = true;
        bool visivel = true;
    };
    void avisar(const QString& nome);
    QMap<QString, Estado> m_estado;
    bool m_janelaHabilitada = true;
    QMap<QString, bool> m_antesDaImpressao; // empty while not locked
};

namespace Funcoes_Genericas {
// Work on the console's menus when there is a console (ctx.console); otherwise nothing to do.
void BloqueiaMenus(Contexto& ctx);
void OcultaMenusRetaguarda(Contexto& ctx);
} // namespace Funcoes_Genericas

} // namespace lumivo

#pragma once
// The console: start-up window and back office of the checkout. It owns the shared data
// cursors and the status line for the whole run, and shows the state its routines (Console)
// hold: the menus and picture buttons, the printer status panel and the status box txtMsg.

#include "base/Contexto.h"
#include "console/Ativacao.h"
#include "console/Console.h"

#include <QHash>
#include <QMainWindow>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace lumivo {

class JanelasForm2;

class Form2 : public QMainWindow, public LinhaStatus {
    Q_OBJECT
public:
    explicit Form2(Contexto& ctx, QWidget* pai = nullptr);
    ~Form2() override;

    CursoresForm2& cursores() { return m_cursores; }
    Console& console() { return m_console; }
    // The activation and printer initialisation (Form.Activate, btAtualizaStatus, InicializaImpressora).
    Ativacao& ativacao() { return m_ativacao; }
    Contexto& contexto() { return m_ctx; }
    JanelasForm2& janelas() { return *m_janelas; }

    // Status box txtMsg
    void mostrar(const QString& texto) override;
    QString texto() const override;
    void AguardeOn() { m_console.AguardeOn(); }

    // Puts the window in the middle of the screen it is on.
    void centralizar();

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void montarMenus();
    QWidget* montarBotoes();
    QWidget* montarStatus();
    void refletirControle(const QString& nome);
    void refletirPainel();

    Contexto& m_ctx;
    CursoresForm2 m_cursores;
    Console m_console;
    Ativacao m_ativacao{m_ctx, m_console};
    std::unique_ptr<JanelasForm2> m_janelas;
    QHash<QString, QAction*> m_acoes;    // menus and entries
    QHash<QString, QWidget*> m_botoes;   // picture buttons and the two status buttons
    QHash<QString, QLineEdit*> m_caixas; // status boxes
    QCheckBox* m_chkRede = nullptr;
    QLabel* m_txtMsg = nullptr;
};

} // namespace lumivo

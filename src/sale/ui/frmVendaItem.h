#pragma once
// The sale screen. Loaded hidden at start-up; it owns the on-screen receipt and its two
// receipt cursors. A shell over VendaItem: it draws the controls the logic holds, at the places
// the logic computes, and forwards its events there.

#include "base/Contexto.h"
#include "sale/ItemVenda.h"
#include "sale/TeclasVenda.h"
#include "sale/TefVenda.h"
#include "sale/VendaItem.h"
#include "sale/ui/TelaVendaPedido.h"

#include <QDialog>
#include <QHash>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

class QKeyEvent;
class QListWidget;

namespace lumivo {

class Form2;
struct TelaVendaAtivacao;

class frmVendaItem : public QDialog {
    Q_OBJECT
public:
    explicit frmVendaItem(Contexto& ctx, QWidget* pai = nullptr);
    ~frmVendaItem() override;
    CursoresVendaItem& cursores() { return m_cursores; }
    VendaItem& logica() { return m_logica; }
    ItemVenda& item() { return m_item; }
    TeclasVenda& teclas() { return m_teclas; }
    TefVenda& tef() { return m_tef; }

    // Shows the screen modally, loading it first when it is not loaded; returns when it hides.
    void mostrar();
    // Hands the console the sale screen: its calls to the screen, the activation's boxes and
    // the enabling after the exit.
    void ligarConsole(Form2& console);
    // The boxes the printer initialisation writes.
    TelaVendaAtivacao telaAtivacao();
    // A shared cursor failed (the console's database error handling).
    std::function<void(const ErroBanco&)> erroBanco;

    // The screen as the layouts see it, read from the screen this window is on.
    static MetricaTela metricaDaTela(const QScreen* tela);

    QTimer tmrTempo, Tmp_Tef, Tmp_Checa_Retorno, Tmp_Gerenciador;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    bool event(QEvent* evento) override;
    void hideEvent(QHideEvent* evento) override;
    void reject() override;

private:
    void montar();
    void refletir(const QString& nome);
    void refletirControle(const ControleVenda& c);
    void refletirJanela();
    void refletirLista();
    void refletirTimers();
    QRect geometria(const ControleVenda& c) const;
    bool teclaCodigo(QKeyEvent* tecla);
    bool trataTecla(QObject* alvo, QKeyEvent* tecla);
    void repeteTeclasAdiadas();
    void adiaTecla(QKeyEvent* tecla);
    void esqueceTeclasAdiadas();
    QWidget* janelaSobreATela() const;

    Contexto& m_ctx;
    CursoresVendaItem m_cursores;
    VendaItem m_logica;
    ItemVenda m_item{m_ctx, m_logica};
    TeclasVenda m_teclas{m_ctx, m_logica};
    TefVenda m_tef{m_ctx, m_logica};
    TelaVendaPedido m_telaPedido{m_ctx, m_logica, m_teclas}; // the pre-sale order windows' view of this screen
    std::unique_ptr<JanelasVenda> m_janelas;
    QHash<QString, QWidget*> m_widgets;
    QListWidget* m_lista = nullptr;
    bool m_refletindo = false;
    // Handling a key may let the event loop run (the printer, DoEvents): keys typed meanwhile wait
    // here and are handed on, in the order typed, once the key in hand is done.
    int m_teclasEmCurso = 0;
    bool m_repetindoTecla = false;
    std::deque<std::unique_ptr<QKeyEvent>> m_teclasAdiadas;
    std::unique_ptr<QObject> m_vigia; // while keys wait: a window opening takes them
};

} // namespace lumivo

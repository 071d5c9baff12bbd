/*
 * Shows message and input boxes with Qt and turns the operator's choice into the program's own
 * answers. For a message box, a button set becomes a list of answers with text and role, and the
 * created buttons keep that list's order, so an index into one finds its partner in the other.
 * Both kinds of box take their parent from pai() and hold a BloqueioEntrada::Pausa until they
 * return.
 */
#include "base/ui/MensagensQt.h"

#include "base/BloqueioEntrada.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace lumivo {

namespace {
struct Botao {
    Resposta resposta;
    const char* texto;
    QMessageBox::ButtonRole papel;
};

// The order of each list is what the box's default number counts: for SimNao, 2 means Não. Qt
// places the buttons by role, so the order on screen may differ.
QList<Botao> botoes(Botoes b) {
    const Botao ok{Resposta::Ok, "OK", QMessageBox::AcceptRole};
    const Botao cancelar{Resposta::Cancelar, "Cancelar", QMessageBox::RejectRole};
    const Botao sim{Resposta::Sim, "&Sim", QMessageBox::YesRole};
    const Botao nao{Resposta::Nao, "&Não", QMessageBox::NoRole};
    switch (b) {
    case Botoes::Ok:
        return {ok};
    case Botoes::OkCancelar:
        return {ok, cancelar};
    case Botoes::AbortarRepetirIgnorar:
        // With no Cancelar or Nao here, mostrar sets no Esc button; Qt then uses the only
        // RejectRole one, Anular.
        return {{Resposta::Abortar, "&Anular", QMessageBox::RejectRole},
                {Resposta::Repetir, "&Repetir", QMessageBox::AcceptRole},
                {Resposta::Ignorar, "&Ignorar", QMessageBox::AcceptRole}};
    case Botoes::SimNaoCancelar:
        return {sim, nao, cancelar};
    case Botoes::SimNao:
        return {sim, nao};
    case Botoes::RepetirCancelar:
        return {{Resposta::Repetir, "&Repetir", QMessageBox::AcceptRole}, cancelar};
    }
    // A value outside the cases still gets one button, because mostrar indexes the list and needs
    // it non-empty.
    return {ok};
}

QMessageBox::Icon icone(Icone i) {
    switch (i) {
    case Icone::Nenhum:
        return QMessageBox::NoIcon;
    case Icone::Critico:
        return QMessageBox::Critical;
    case Icone::Pergunta:
        return QMessageBox::Question;
    case Icone::Exclamacao:
        return QMessageBox::Warning;
    case Icone::Informacao:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}
} // namespace

// A box stands over the window the cashier is in (the sale screen, a dialog), so showing it does
// not bring the console in front of that window; the console only when no window of the program
// is active.
QWidget* MensagensQt::pai() const {
    if (QWidget* ativa = QApplication::activeWindow())
        return ativa;
    return m_pai;
}

Resposta MensagensQt::mostrar(const Caixa& caixa) {
    const BloqueioEntrada::Pausa livre;
    QMessageBox box(pai());
    box.setWindowTitle(caixa.titulo);
    box.setText(caixa.texto);
    box.setIcon(icone(caixa.icone));
    const QList<Botao> bs = botoes(caixa.botoes);
    QList<QAbstractButton*> criados;
    for (const Botao& b : bs)
        criados << box.addButton(QString::fromUtf8(b.texto), b.papel);
    // The default counts from 1 and is clamped: with two buttons, 0 gives index 0 and 5 gives
    // index 1.
    const int padrao = qBound(1, caixa.padrao, static_cast<int>(criados.size())) - 1;
    box.setDefaultButton(qobject_cast<QPushButton*>(criados[padrao]));
    // Esc answers Cancel or No where the box has one, as on the original boxes.
    for (int i = 0; i < bs.size(); ++i)
        if (bs[i].resposta == Resposta::Cancelar || (bs.size() == 2 && bs[i].resposta == Resposta::Nao) ||
            bs.size() == 1)
            box.setEscapeButton(criados[i]);
    box.exec();
    // A box closed without a clicked button gives -1 here, and respostaPadrao supplies the answer.
    const int i = static_cast<int>(criados.indexOf(box.clickedButton()));
    if (i < 0)
        return respostaPadrao(caixa);
    return bs[i].resposta;
}

std::optional<QString> MensagensQt::entrada(const CaixaEntrada& caixa) {
    const BloqueioEntrada::Pausa livre;
    bool ok = false;
    const QString t = QInputDialog::getText(pai(), caixa.titulo,
                                            caixa.texto, caixa.senha ? QLineEdit::Password : QLineEdit::Normal,
                                            caixa.inicial, &ok);
    // Cancelling gives nullopt, while an accepted empty text comes back as an empty string, so
    // callers can tell them apart.
    if (!ok)
        return std::nullopt;
    return t;
}

} // namespace lumivo

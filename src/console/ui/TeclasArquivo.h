#pragma once
// Plays a file of keystrokes into the program's windows as a keyboard would: each key goes to
// the window that has the keyboard, which hands it to the widget focused when the program takes
// it, so the program takes it as a typed key. For demonstrations and for the run-path test; a
// user's start never loads one. The keys are posted to the window, not typed through the window
// system, so key shortcuts (menu mnemonics such as Alt+O) are not triggered: reach a control
// with Tab ('foco') instead.
//
// One step a line ('#' starts a comment):
//   janela NOME      wait until the window that has the keyboard (an open menu, a modal dialog,
//                    the active window) has NOME as its object name or class name
//   habilitado NOME  wait until the widget named NOME in that window is enabled (a console
//                    button after the printer initialisation, for example)
//   texto TEXTO      type TEXTO, one key per character
//   tecla NOME       one key by its name (Return, Escape, F1, Tab, Down, S ...)
//   foco NOME        Tab, one press a step, until the widget named NOME has the focus (at most 60)
//   foto ARQUIVO     save a picture (PNG) of the window that has the keyboard
//   limite MS        how long a waiting step may wait before the playback gives up (default 60000)
// A step that cannot go on within its limit ends the program with exit code 3 and says why on
// standard error; a file that cannot be read stops the start with exit code 2.

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

namespace lumivo {

class TeclasArquivo : public QObject {
public:
    // Reads the file; false and a message in `erro` when it cannot.
    bool carregar(const QString& arquivo, QString* erro);
    // Starts the playback once the event loop runs.
    void iniciar();

private:
    struct Passo {
        enum class Tipo { Janela, Habilitado, Texto, Tecla, Limite, Foto, Foco } tipo;
        QString valor;
        int linha = 0;
        int tabs = 0; // Tabs a 'foco' step has pressed
    };
    void avancar();
    bool janelaAtiva(const QString& nome) const;
    bool esperando(const Passo& p, bool pronto);
    void envia(int tecla, Qt::KeyboardModifiers mod, const QString& texto);
    [[noreturn]] void desiste(const QString& motivo) const;

    QList<Passo> m_passos;
    qsizetype m_proximo = 0;
    int m_limiteMs = 60000;
    bool m_esperando = false;
    QElapsedTimer m_espera;
    QTimer m_relogio;
};

} // namespace lumivo

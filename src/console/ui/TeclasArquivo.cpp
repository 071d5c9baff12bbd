#include "console/ui/TeclasArquivo.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QTextStream>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace lumivo {

namespace {

// A key every tick: the program handles each one before the next, as with a quick typist.
constexpr int IntervaloMs = 30;

QWidget* janelaDoTeclado() {
    // An open menu holds the keyboard, then a modal dialog.
    if (QWidget* menu = QApplication::activePopupWidget())
        return menu;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* ativa = QApplication::activeWindow())
        return ativa;
    if (QWidget* foco = QApplication::focusWidget())
        return foco->window();
    // Nothing active (a dialog has just closed, and no window manager hands the keyboard back):
    // the one window on screen gets it, as a window manager would give it.
    QWidget* unica = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup)
            continue;
        if (unica)
            return nullptr;
        unica = w;
    }
    if (unica)
        unica->activateWindow();
    return unica;
}

QString nomeDaClasse(const QWidget* w) {
    const QString nome = QString::fromLatin1(w->metaObject()->className());
    const qsizetype i = nome.lastIndexOf(QLatin1String("::"));
    return i < 0 ? nome : nome.mid(i + 2);
}

// The text a keyboard gives with the key: its character, or the control character of Escape,
// Return, Tab and Backspace, as the window system gives them.
QString textoDaTecla(QKeyCombination k) {
    if (k.keyboardModifiers() != Qt::NoModifier && k.keyboardModifiers() != Qt::ShiftModifier)
        return {};
    switch (k.key()) {
    case Qt::Key_Escape: return QStringLiteral("\x1b");
    case Qt::Key_Return:
    case Qt::Key_Enter: return QStringLiteral("\r");
    case Qt::Key_Tab: return QStringLiteral("\t");
    case Qt::Key_Backspace: return QStringLiteral("\b");
    default: break;
    }
    if (k.keyboardModifiers() == Qt::NoModifier && k.key() >= Qt::Key_Space && k.key() <= Qt::Key_AsciiTilde)
        return QString(QChar(static_cast<char16_t>(k.key()))).toLower();
    return {};
}

} // namespace

bool TeclasArquivo::carregar(const QString& arquivo, QString* erro) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *erro = QStringLiteral("Arquivo de teclas %1: %2").arg(arquivo, f.errorString());
        return false;
    }
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    int numero = 0;
    while (!in.atEnd()) {
        ++numero;
        const QString linha = in.readLine();
        const QString limpa = linha.trimmed();
        if (limpa.isEmpty() || limpa.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype espaco = limpa.indexOf(QLatin1Char(' '));
        const QString verbo = espaco < 0 ? limpa : limpa.left(espaco);
        // The text of 'texto' keeps its inner spaces; only the one after the verb goes.
        const QString valor = espaco < 0 ? QString() : limpa.mid(espaco + 1);
        Passo p{Passo::Tipo::Janela, valor, numero};
        if (verbo == QLatin1String("janela"))
            p.tipo = Passo::Tipo::Janela;
        else if (verbo == QLatin1String("texto"))
            p.tipo = Passo::Tipo::Texto;
        else if (verbo == QLatin1String("tecla"))
            p.tipo = Passo::Tipo::Tecla;
        else if (verbo == QLatin1String("limite"))
            p.tipo = Passo::Tipo::Limite;
        else if (verbo == QLatin1String("habilitado"))
            p.tipo = Passo::Tipo::Habilitado;
        else if (verbo == QLatin1String("foco"))
            p.tipo = Passo::Tipo::Foco;
        else if (verbo == QLatin1String("foto"))
            p.tipo = Passo::Tipo::Foto;
        else {
            *erro = QStringLiteral("Arquivo de teclas, linha %1: passo desconhecido '%2'").arg(numero).arg(verbo);
            return false;
        }
        bool ok = !valor.isEmpty();
        if (p.tipo == Passo::Tipo::Tecla)
            ok = ok && QKeySequence::fromString(valor).count() == 1;
        if (p.tipo == Passo::Tipo::Limite)
            ok = ok && valor.toInt() > 0;
        if (!ok) {
            *erro = QStringLiteral("Arquivo de teclas, linha %1: valor inválido em '%2'").arg(numero).arg(limpa);
            return false;
        }
        m_passos << p;
    }
    return true;
}

void TeclasArquivo::iniciar() {
    connect(&m_relogio, &QTimer::timeout, this, &TeclasArquivo::avancar);
    m_relogio.start(IntervaloMs);
}

bool TeclasArquivo::janelaAtiva(const QString& nome) const {
    const QWidget* w = janelaDoTeclado();
    return w && w->isVisible() && (w->objectName() == nome || nomeDaClasse(w) == nome);
}

void TeclasArquivo::envia(int tecla, Qt::KeyboardModifiers mod, const QString& texto) {
    QWidget* janela = janelaDoTeclado();
    if (!janela)
        janela = QApplication::focusWidget() ? QApplication::focusWidget()->window() : nullptr;
    if (!janela)
        desiste(QStringLiteral("nenhuma janela recebe o teclado"));
    // Posted to the window, as the window system delivers keys: the program takes them in its own
    // event loop, and the window hands each to the control focused then. The focus may move
    // between the post and the delivery (a box disabled while a key before it is handled).
    QObject* alvo = janela->windowHandle() ? static_cast<QObject*>(janela->windowHandle()) : janela;
    QCoreApplication::postEvent(alvo, new QKeyEvent(QEvent::KeyPress, tecla, mod, texto));
    QCoreApplication::postEvent(alvo, new QKeyEvent(QEvent::KeyRelease, tecla, mod, texto));
}

void TeclasArquivo::avancar() {
    while (m_proximo < m_passos.size()) {
        Passo& p = m_passos[m_proximo];
        switch (p.tipo) {
        case Passo::Tipo::Limite:
            m_limiteMs = p.valor.toInt();
            ++m_proximo;
            continue;
        case Passo::Tipo::Foco: {
            const QWidget* foco = QApplication::focusWidget();
            if (foco && foco->objectName() == p.valor) {
                ++m_proximo;
                continue;
            }
            if (++p.tabs > 60)
                desiste(QStringLiteral("linha %1: o Tab não chega a %2").arg(p.linha).arg(p.valor));
            envia(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
            return;
        }
        case Passo::Tipo::Foto: {
            ++m_proximo;
            QWidget* w = janelaDoTeclado();
            if (!w || !w->grab().save(p.valor, "PNG"))
                desiste(QStringLiteral("linha %1: não foi possível gravar a foto %2").arg(p.linha).arg(p.valor));
            return;
        }
        case Passo::Tipo::Janela:
            if (esperando(p, janelaAtiva(p.valor)))
                return;
            ++m_proximo;
            continue;
        case Passo::Tipo::Habilitado: {
            const QWidget* janela = janelaDoTeclado();
            const QWidget* w = janela ? janela->findChild<QWidget*>(p.valor) : nullptr;
            if (esperando(p, w && w->isEnabled() && w->isVisible()))
                return;
            ++m_proximo;
            continue;
        }
        case Passo::Tipo::Tecla: {
            const QKeyCombination k = QKeySequence::fromString(p.valor)[0];
            const QString texto = textoDaTecla(k);
            ++m_proximo;
            envia(k.key(), k.keyboardModifiers(), texto);
            return;
        }
        case Passo::Tipo::Texto: {
            // One character a tick: the step stays until its text is typed.
            const QChar c = p.valor.front();
            p.valor.remove(0, 1);
            if (p.valor.isEmpty())
                ++m_proximo;
            const QKeySequence s(QString(c.toUpper()));
            const int tecla = s.isEmpty() ? Qt::Key_unknown : s[0].key();
            envia(tecla, Qt::NoModifier, QString(c));
            return;
        }
        }
    }
    m_relogio.stop();
}

// A step that waits: true while its condition is not met, ending the playback past the limit.
bool TeclasArquivo::esperando(const Passo& p, bool pronto) {
    if (pronto) {
        m_esperando = false;
        return false;
    }
    if (!m_esperando) {
        m_esperando = true;
        m_espera.start();
    } else if (m_espera.elapsed() > m_limiteMs) {
        const QWidget* w = janelaDoTeclado();
        QString ativa = w ? w->objectName() + QLatin1Char('/') + nomeDaClasse(w) : QStringLiteral("nenhuma");
        // A box in the way says why.
        if (const auto* caixa = qobject_cast<const QMessageBox*>(w))
            ativa += QStringLiteral(": ") + caixa->text();
        desiste(QStringLiteral("linha %1: %2 não ficou pronta (janela ativa: %3)").arg(p.linha).arg(p.valor, ativa));
    }
    return true;
}

void TeclasArquivo::desiste(const QString& motivo) const {
    std::fprintf(stderr, "Teclas: %s\n", qPrintable(motivo));
    std::fflush(stderr);
    std::_Exit(3);
}

} // namespace lumivo

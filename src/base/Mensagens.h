#pragma once
// The one message-box service of the program. Every box carries the title, icon, buttons and
// default button the system gives it; windows show them through this service only, so tests
// can answer them from a script and read what was shown.

#include <QString>
#include <QStringList>
#include <optional>

namespace lumivo {

enum class Icone { Nenhum, Critico, Pergunta, Exclamacao, Informacao };
enum class Botoes { Ok, OkCancelar, AbortarRepetirIgnorar, SimNaoCancelar, SimNao, RepetirCancelar };
enum class Resposta { Ok, Cancelar, Abortar, Repetir, Ignorar, Sim, Nao };

// The title of the system's warning boxes.
inline const QString TituloAtencao = QStringLiteral("Atenção");

struct Caixa {
    QString titulo;
    QString texto;
    Icone icone = Icone::Nenhum;
    Botoes botoes = Botoes::Ok;
    int padrao = 1; // the default button, 1 to 3 in the order of the buttons

    bool operator==(const Caixa&) const = default;
};

// An input box: prompt, title and the text it starts with. No answer means "Cancelar".
struct CaixaEntrada {
    QString titulo;
    QString texto;
    QString inicial;
    bool senha = false;

    bool operator==(const CaixaEntrada&) const = default;
};

class Mensagens {
public:
    virtual ~Mensagens() = default;
    virtual Resposta mostrar(const Caixa& caixa) = 0;
    virtual std::optional<QString> entrada(const CaixaEntrada& caixa) = 0;

    // Shorthands for the usual boxes.
    void aviso(const QString& texto, const QString& titulo, Icone icone = Icone::Informacao) {
        mostrar({titulo, texto, icone, Botoes::Ok, 1});
    }
    void erro(const QString& texto, const QString& titulo) {
        mostrar({titulo, texto, Icone::Critico, Botoes::Ok, 1});
    }
    bool pergunta(const QString& texto, const QString& titulo, int padrao = 1,
                  Icone icone = Icone::Pergunta) {
        return mostrar({titulo, texto, icone, Botoes::SimNao, padrao}) == Resposta::Sim;
    }
};

// The answer the default button gives: what a box answers when Enter is pressed on it.
Resposta respostaPadrao(const Caixa& caixa);
QString nomeResposta(Resposta r);

} // namespace lumivo

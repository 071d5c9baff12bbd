#pragma once
// What the routines of the Tef module share among themselves.

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace lumivo {

struct Contexto;

namespace Tef::interno {

// A critical box titled "Atenção", with the input block lifted first.
void avisa(Contexto& ctx, const QString& texto);
// Whether the request folder in use exists; when not, says so.
bool pastaRequisicaoPronta(Contexto& ctx);
// Writes a request as the work copy in the program folder and, by rename, as intpos.001 in the
// request folder in use; false (after a message) when it could not.
bool entrega(Contexto& ctx, const QByteArray& conteudo, bool apagaCopia);
// A PARAMETROS value of the local file, or `padrao` when the row is missing or blank.
QString parametro(Contexto& ctx, const QString& nome, const QString& padrao);

} // namespace Tef::interno
} // namespace lumivo

namespace lumivo::Tef::interno {

enum class Gerente { Padrao, TecBan, Hiper };

struct Pastas {
    QString req, resp;
};
// A manager's folders as the start-up set them, or the fixed ones when they were not set.
Pastas pastasDe(const Contexto& ctx, Gerente gerente);
bool habilitado(const Contexto& ctx, Gerente gerente);
// The manager whose request folder is the one in use; nothing when it is no manager's.
std::optional<Gerente> gerenteEmUso(const Contexto& ctx);
void usaPastas(Contexto& ctx, const Pastas& p);

// The dial-up and Hipercard activation on the folders in use. `avisaFalha` false leaves the
// box of a manager that never answered to the caller.
bool ativaGerenciador(Contexto& ctx, bool avisaFalha);

} // namespace lumivo::Tef::interno

namespace lumivo::Tef::interno {

// What the decision on an answer starts besides its boxes and timers; the tests record them.
struct AcoesResposta {
    std::function<void(Contexto&)> Imprime_Comprovante;
    std::function<void(Contexto&)> Imprime_Comprovante_ADM;
    // An approved card or cheque without receipt lines: registration and close, no printing.
    std::function<void(Contexto&)> RegistraSemComprovante;
    static AcoesResposta padrao();
};

// The decision on the kept answer fields (after the reading and the identification check).
void decide(Contexto& ctx, const AcoesResposta& acoes);
// Reads and decides with the given actions; Le_Resposta is this with the real ones.
void leResposta(Contexto& ctx, const AcoesResposta& acoes);

void registraSemComprovante(Contexto& ctx);

// The sale screen's TEF timers. Starting the check notes the answer lying in the response
// folder in use as handled: the check clears no other answer.
void Tmp_Tef(Contexto& ctx, bool ligado);
void Tmp_Checa_Retorno(Contexto& ctx, bool ligado);
void Tmp_Gerenciador(Contexto& ctx, bool ligado);

// Held by every TEF routine while it runs; the timer ticks do nothing meanwhile.
class RotinaTef {
public:
    explicit RotinaTef(Contexto& ctx);
    ~RotinaTef();
    RotinaTef(const RotinaTef&) = delete;
    RotinaTef& operator=(const RotinaTef&) = delete;
    // Whether a TEF routine runs now (this one not counted when asked from inside it).
    static bool emCurso(const Contexto& ctx);

private:
    Contexto& m_ctx;
};

// The identification of an exchange file (field 001) as compared: the number without its leading
// zeros, the trimmed text when it is not a number, empty when there is none.
QString identificacao(const QString& caminho);
QString normalizaIdentificacao(const QString& texto);
// Notes an answer of the response folder in use, by its identification, as handled.
void notaTratada(Contexto& ctx, const QString& id);

// A PARAMETROS time limit in milliseconds, its default when missing or not a positive number.
std::chrono::milliseconds limite(Contexto& ctx, const QString& nome, std::chrono::milliseconds padrao);

} // namespace lumivo::Tef::interno

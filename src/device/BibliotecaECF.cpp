/*
 * Finds a printer library in a folder, loads it and binds its functions to typed pointers. The
 * base constructor does the finding and loading, then each derived constructor resolves its own
 * members, which stay null when something is missing. No failure is raised here: falha works out
 * the error afterwards, when a caller asks for it.
 */
#include "CaminhosCompilacao.h"
#include "device/BibliotecaECF.h"

#include "base/Contexto.h"

#include <QDir>
#include <QFileInfo>

namespace lumivo {

// For BEMAFI32.DLL the base is bemafi32, and the names tried are libbemafi32.so, bemafi32.so and
// bemafi32.dll.
QString arquivoBiblioteca(const QString& pasta, const QString& nomeWindows) {
    const QString base = QFileInfo(nomeWindows).completeBaseName().toLower();
    if (base.isEmpty())
        return {};
    const QStringList candidatos = {QStringLiteral("lib") + base + QStringLiteral(".so"),
                                    base + QStringLiteral(".so"), base + QStringLiteral(".dll")};
    const QDir dir(pasta);
    // Candidates form the outer loop so that their order decides, not the folder's: a lib*.so wins
    // over a .dll listed before it.
    for (const QString& candidato : candidatos)
        for (const QFileInfo& fi : dir.entryInfoList(QDir::Files))
            if (fi.fileName().toLower() == candidato)
                return fi.absoluteFilePath();
    return {};
}

BibliotecaECF::BibliotecaECF(QString nomeWindows, const QString& pasta, const QString& raizWindows)
    : m_nome(std::move(nomeWindows)) {
    const QString onde = pasta.isEmpty() ? QString::fromUtf8(LUMIVO_PLATFORM_DIR) : pasta;
    const QString arquivo = arquivoBiblioteca(onde, m_nome);
    if (arquivo.isEmpty())
        return;
    m_lib.setFileName(arquivo);
    // A file that does not load leaves the object as if there were no file, and falha then answers
    // 53.
    if (!m_lib.load())
        return;
    using FnRaiz = int(const char*);
    if (auto* definir = reinterpret_cast<FnRaiz*>(m_lib.resolve("Lumivo_DefineRaizWindows"));
        definir && !raizWindows.isEmpty())
        definir(QFile::encodeName(raizWindows).constData());
}

// QLibrary's destructor does not unload, so the library stays in the process unless descarregar
// was called.
BibliotecaECF::~BibliotecaECF() = default;

std::optional<FalhaBiblioteca> BibliotecaECF::falha(const char* funcao) const {
    // Tested first because resolve() would itself try to load the library.
    if (!m_lib.isLoaded())
        return FalhaBiblioteca{53, QStringLiteral("Arquivo não encontrado: ") + m_nome};
    // resolve() is not const, but finding a symbol changes nothing of the library.
    if (!const_cast<QLibrary&>(m_lib).resolve(funcao))
        return FalhaBiblioteca{453, QStringLiteral("Não é possível localizar o ponto de entrada DLL ") +
                                        QString::fromLatin1(funcao) + QStringLiteral(" em ") + m_nome};
    return std::nullopt;
}

void BibliotecaECF::descarregar() {
    // The pointers are cleared while the code is still mapped; after the unload they would dangle.
    limparFuncoes();
    if (m_lib.isLoaded())
        m_lib.unload();
}

void BibliotecaECF::definirPastaPrograma(const QString& pasta) {
    using FnPasta = int(const char*);
    if (auto* definir = reinterpret_cast<FnPasta*>(m_lib.isLoaded() ? m_lib.resolve("Lumivo_DefinePastaPrograma") : nullptr))
        definir(QFile::encodeName(pasta).constData());
}

// The member's name is also the exported name, so renaming a member breaks its lookup.
#define LUMIVO_RESOLVE_FUNCAO(nome, tipo) resolver(nome, #nome);
#define LUMIVO_LIMPA_FUNCAO(nome, tipo) nome = nullptr;

BibliotecaBematech::BibliotecaBematech(const QString& pasta, const QString& raizWindows)
    : BibliotecaECF(QString::fromLatin1(kNomeWindows), pasta, raizWindows) {
    // Must run in this constructor's body: the members' null initialisers run after the base
    // constructor and would wipe pointers set there.
    carregarFuncoes();
}
BibliotecaBematech::BibliotecaBematech(const Ambiente& amb)
    : BibliotecaBematech(amb.pastaPlataforma, amb.raizWindows) {}
void BibliotecaBematech::carregarFuncoes() { LUMIVO_FUNCOES_BEMATECH(LUMIVO_RESOLVE_FUNCAO) }
void BibliotecaBematech::limparFuncoes() { LUMIVO_FUNCOES_BEMATECH(LUMIVO_LIMPA_FUNCAO) }

BibliotecaDaruma::BibliotecaDaruma(const QString& pasta, const QString& raizWindows)
    : BibliotecaECF(QString::fromLatin1(kNomeWindows), pasta, raizWindows) {
    carregarFuncoes();
}
BibliotecaDaruma::BibliotecaDaruma(const Ambiente& amb) : BibliotecaDaruma(amb.pastaPlataforma, amb.raizWindows) {}
void BibliotecaDaruma::carregarFuncoes() { LUMIVO_FUNCOES_DARUMA(LUMIVO_RESOLVE_FUNCAO) }
void BibliotecaDaruma::limparFuncoes() { LUMIVO_FUNCOES_DARUMA(LUMIVO_LIMPA_FUNCAO) }

BibliotecaBemaMFD::BibliotecaBemaMFD(const QString& nomeWindows, const Ambiente& amb)
    : BibliotecaECF(nomeWindows, amb.pastaPlataforma, amb.raizWindows) {
    resolver(BemaGeraRegistrosTipoE, "BemaGeraRegistrosTipoE");
    // Works only after the base constructor has loaded the library; otherwise it does nothing.
    definirPastaPrograma(amb.pastaPrograma);
}
void BibliotecaBemaMFD::limparFuncoes() { BemaGeraRegistrosTipoE = nullptr; }

} // namespace lumivo

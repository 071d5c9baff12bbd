/*
 * Loads the developer's and the reseller's identification from lumivo.ini into one structure. The
 * developer's section is read first, because its values, defaults included, stand in for what the
 * reseller's section leaves out.
 */
#include "base/Instalacao.h"

#include "base/Arq_INI.h"
#include "base/CofreSegredos.h"

#include <QDir>

namespace lumivo {

QString InstalacaoConfig::arquivo(const QString& pastaPrograma) {
    return QDir(pastaPrograma).filePath(QStringLiteral("lumivo.ini"));
}

InstalacaoConfig InstalacaoConfig::carregar(const QString& pastaPrograma, CofreSegredos* /*cofre*/) {
    const QString ini = arquivo(pastaPrograma);
    const QString secao = QStringLiteral("DESENVOLVEDOR");
    auto le = [&](const char* chave, const char* padrao) {
        // A key that reads as empty takes the default, so a field with a default cannot be blanked
        // from the file.
        const QString v = Arq_INI::ler(ini, secao, QString::fromLatin1(chave));
        return v.isEmpty() ? QString::fromUtf8(padrao) : v;
    };
    InstalacaoConfig c;
    c.DesenvolvedorCNPJ = le("CNPJ", "");
    c.DesenvolvedorIE = le("IE", "");
    c.DesenvolvedorRazaoSocial = le("RazaoSocial", "LUMIVO SISTEMAS");
    c.DesenvolvedorEndereco = le("Endereco", "");
    c.DesenvolvedorCidade = le("Cidade", "");
    c.DesenvolvedorFone = le("Fone", "");
    c.DesenvolvedorResponsavel = le("Responsavel", "Suporte Lumivo");
    c.DesenvolvedorExecutavel = le("Executavel", "lumivo");
    c.DesenvolvedorEmail = le("Email", "");
    // 256 digits: past the 254 the other keys are cut to.
    c.ChavePublicaEAD = Arq_INI::lerInteiro(ini, secao, QStringLiteral("ChavePublicaEAD"));
    const QString venda = QStringLiteral("COMERCIALIZACAO");
    auto leVenda = [&](const char* chave, const QString& padrao) {
        const QString v = Arq_INI::ler(ini, venda, QString::fromLatin1(chave));
        return v.isEmpty() ? padrao : v;
    };
    // These must follow the fields above: with neither Nome nor RazaoSocial in the file, the
    // default of RazaoSocial reaches ComercializadoNome too. Each field falls back by itself, so a
    // reseller's name may stand beside the developer's telephone.
    c.ComercializadoNome = leVenda("Nome", c.DesenvolvedorRazaoSocial);
    c.ComercializadoFone = leVenda("Fone", c.DesenvolvedorFone);
    c.ComercializadoEmail = leVenda("Email", c.DesenvolvedorEmail);
    return c;
}

} // namespace lumivo

#pragma once
// Installation data: the software house's identification printed in the fiscal files and the
// EAD public key (modulus). Read from lumivo.ini in the data folder (section DESENVOLVEDOR); the
// private key stays in the secret store, read by the signing step each time it signs.

#include <QString>

namespace lumivo {

class CofreSegredos;

struct InstalacaoConfig {
    QString DesenvolvedorCNPJ;
    QString DesenvolvedorIE;
    QString DesenvolvedorRazaoSocial;
    QString DesenvolvedorEndereco;
    QString DesenvolvedorCidade;
    QString DesenvolvedorFone;
    QString DesenvolvedorResponsavel;
    QString DesenvolvedorExecutavel;
    QString DesenvolvedorEmail;
    QString ChavePublicaEAD;
    // The company that sells the system to the shop (section COMERCIALIZACAO), shown in the
    // product registration's help; by default the developer itself.
    QString ComercializadoNome;
    QString ComercializadoFone;
    QString ComercializadoEmail;

    static QString arquivo(const QString& pastaPrograma);
    // The store is no longer read here (callers still hand it over).
    static InstalacaoConfig carregar(const QString& pastaPrograma, CofreSegredos* cofre);
};

} // namespace lumivo

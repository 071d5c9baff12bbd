#pragma once
// Installation data: the software house's identification printed in the fiscal files and the
// EAD signing key pair. Read from lumivo.ini in the data folder (section DESENVOLVEDOR); the
// private key lives in the secret store.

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
    QString ChavePublicaEAD;
    QString ChavePrivadaEAD; // in memory only

    static QString arquivo(const QString& pastaPrograma);
    static InstalacaoConfig carregar(const QString& pastaPrograma, CofreSegredos* cofre);
};

} // namespace lumivo

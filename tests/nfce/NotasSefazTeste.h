#pragma once
// Notes made by the converter, signed by the component and, when asked, authorised by the
// tax-authority simulator: what the DANFE, e-mail and query-window tests start from.

#include "nfce/ConversorNFCe.h"
#include "support/Caminhos.h"
#include "nfce/FluxoNFCe.h"
#include "nfce/Le_Tag_Xml.h"
#include "nfce/ServicosSefazFixture.h"
#include "nfce/SumidouroSmtp.h"

#include <QFile>

namespace lumivo::teste {

class NotasSefazTeste : public ServicosSefazTeste {
protected:
    void SetUp() override {
        ServicosSefazTeste::SetUp();
        comp().PastaEsquemas = ::lumivo::teste::pastaEsquemas();
        comp().DefineIdCsc("000001");
        comp().DefineCsc(kCscTeste);
    }

    static FluxoNFCe fluxo(int nNF, int tpAmb) {
        FluxoNFCe f = FluxoBase();
        f.troca("nNF_B08", QString::number(nNF));
        f.troca("tpAmb_B24", QString::number(tpAmb));
        return f;
    }
    QString assina(const FluxoNFCe& f) {
        ConversorNFCe c;
        c.DefineVersaoEsquema("PL_009k");
        c.DefineFonteCodigoNumerico([] { return 27180465u; });
        f.aplica(c);
        c.FechaNota();
        return comp().AssinaXml(c.XmlGerado());
    }
    // The shop's mail settings for the SMTP sink (its port is the test's), trusting the test CA.
    void configuraEmail() {
        Arq_INI::gravar(t.g.CaminhoNfceConfig, "MAIL", "CertificadosAC", sim.ca());
        Arq_INI::gravar(t.g.CaminhoNfceConfig, "MAIL", "TempoLimiteMs", "4000");
        Funcoes_NFCe::Carrega_Config_Componente(t.ctx);
        t.g.EmitenteRazaoSocial = "LOJA EXEMPLO COMERCIO LTDA";
        t.g.EmitenteEmailResponsavel = "loja@exemplo.com.br";
        t.g.SMTPServidor = "127.0.0.1";
        t.g.SMTPSenha = OpcoesSumidouro().senha;
        t.g.SMTPAutenticacao = true;
        t.g.DesenvolvedorFone = "(11) 4000-1234";
    }
    // Signs and sends; the kept "<key>-nfce.xml" (note and protocol).
    QString autoriza(const FluxoNFCe& f, int tpAmb) {
        const QString nota = assina(f);
        comp().DefineAmbiente(tpAmb);
        const QString resposta = comp().TransmiteNota("1", nota, 0);
        EXPECT_EQ(Funcoes_NFCe::Le_Tag_Xml("cStat", resposta), "100") << resposta.toStdString();
        QFile kept(comp().DiretorioXml() + Funcoes_NFCe::Le_Tag_Xml("chNFe", resposta) + "-nfce.xml");
        EXPECT_TRUE(kept.open(QIODevice::ReadOnly)) << kept.fileName().toStdString();
        return QString::fromUtf8(kept.readAll());
    }
};

} // namespace lumivo::teste

/*
 * Sets up in one constructor what is needed to issue an NFC-e for a stored receipt, without a sale
 * having run. The rows go into a new local file under dir, the certificate is written to the same
 * folder, and the fields of g are then filled to agree with both: ContadorCCF names the stored
 * receipt, and the component kept in g.ComponenteNFCe is given the certificate's file name and
 * password. Callers reach the state through ctx, whose pointers lead back into the same object, so
 * it has to stay where it was built for as long as ctx is used.
 */
#pragma once
// A terminal in NFC-e mode for the benchmarks: a fresh if.db with a 10-item receipt (CCF 57), its
// device row, the issuer's settings and a component signing with a fresh certificate.

#include "base/Banco.h"
#include "CaminhosCompilacao.h"
#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/Relogio.h"
#include "nfce/ComponenteNFCe.h"

#include "../tests/nfce/ComponenteNFCeCertificado.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include "SuporteBench.h"

namespace lumivo::bench {

// The amounts in Tb_Cupom and SubTotalCupom below are written for ten items of 13.70, 137.00 in
// all; a change here needs them changed too.
constexpr int ItensPorNota = 10;

struct TerminalNFCe {
    TerminalNFCe() : amb(Ambiente::padrao(dir.path())) {
        bench::criaArquivoLocal(dir.path());
        QSqlDatabase db = Banco::conexao(FonteDados::local(dir.path()));
        Transacao t(db);
        QSqlQuery q(db);
        q.exec(QStringLiteral("INSERT INTO Tb_ECF (ID_ECF, Serie_IF, nNFCe) VALUES (1, 'NFCE01', 1)"));
        // Taxes are worked out on the whole 137.00, not summed from the items: 18% gives 24.66,
        // while ten items at 2.47 would give 24.70. Valor_Total_Tributos is 24.66 + 2.26 + 10.41 =
        // 37.33.
        q.exec(QStringLiteral("INSERT INTO Tb_Cupom (Cod_Cupom, CCF, SubTotal, Valor_Liquido, Valor_Desconto, "
                              "Base_Calculo_ICMS, Valor_ICMS, Valor_PIS, Valor_Cofins, Valor_Total_NFCe, "
                              "Valor_Total_Tributos) VALUES (1, 57, 137.00, 137.00, 0, 137.00, 24.66, 2.26, 10.41, "
                              "137.00, 37.33)"));
        q.prepare(QStringLiteral(
            "INSERT INTO Tb_ItemXCupom (Cod_Cupom, Cod_Produto, QD, Valor_Venda, Desconto_Item, Id_Item, Status, "
            "Descricao, UN, Cod_NCM, CFOP_ECF, Origem, CST, BC_ICMS, Aliquota_ICMS, Valor_BC_ICMS, Valor_ICMS, "
            "CST_PIS, Aliquota_PIS, Valor_BC_PIS, Valor_PIS, CST_Cofins, Aliquota_Cofins, Valor_BC_Cofins, "
            "Valor_Cofins) VALUES (1, :codigo, 10, 1.37, 0, :n, 0, :descricao, 'KG', '10063021', '5102', '0', '00', "
            "100, 18, 13.70, 2.47, '01', 1.65, 13.70, 0.23, '01', 7.6, 13.70, 1.04)"));
        for (int i = 1; i <= ItensPorNota; ++i) {
            // Codes stay distinct: item 1 has its own, and items 2 to 10 get 7890000000002 to
            // 7890000000010.
            q.bindValue(QStringLiteral(":codigo"), i == 1 ? 7891000315507LL : 7890000000000LL + i);
            q.bindValue(QStringLiteral(":n"), i);
            q.bindValue(QStringLiteral(":descricao"), QStringLiteral("PRODUTO %1").arg(i));
            q.exec();
        }
        if (!t.commit())
            qFatal("cupom não gravado");
        // Validity runs for a year from the machine's real clock, not from relogio. The file name
        // and password must match those given to comp below.
        if (!teste::CriaCertificadoPkcs12(dir.filePath("loja.pfx"), QDateTime::currentDateTimeUtc().addYears(1),
                                          QStringLiteral("1234")))
            qFatal("certificado não criado");

        ctx.g = &g;
        ctx.amb = &amb;
        ctx.msg = &msg;
        ctx.relogio = &relogio;
        ctx.form2 = &form2;
        for (Cursor* c : {&form2.Ado_NFCe, &form2.Ado_NFCe_Item})
            c->apontar(FonteDados::local(dir.path()));
        g.ContadorCCF = 57;
        g.EmitenteCodigoUF = QStringLiteral("35");
        g.EmitenteCNPJ = QStringLiteral("11222333000181");
        g.EmitenteRazaoSocial = QStringLiteral("LOJA EXEMPLO COMERCIO LTDA");
        g.EmitenteEndereco = QStringLiteral("RUA DAS FLORES");
        g.EmitenteNumero = QStringLiteral("100");
        g.EmitenteBairro = QStringLiteral("CENTRO");
        g.EmitenteCodigoMunicipio = QStringLiteral("3550308");
        g.EmitenteCidade = QStringLiteral("SAO PAULO");
        g.EmitenteUF = QStringLiteral("SP");
        g.EmitenteCEP = QStringLiteral("01001000");
        g.EmitenteFone = QStringLiteral("1133334444");
        g.EmitenteIE = QStringLiteral("111222333444");
        g.CodigoRegimeTributario = 3;
        g.DescricaoCFOP = QStringLiteral("VENDA DE MERCADORIA");
        g.SerieNFCe = QStringLiteral("1");
        g.FusoHorario = QStringLiteral("-03:00");
        g.AmbienteNFCe = 2;
        g.IdTokenNFCe = QStringLiteral("000001");
        g.TokenNFCe = QStringLiteral("A1B2C3D4E5F6A1B2C3D4E5F6A1B2C3D4E5F6");
        g.IndiceICMS = 34.6;
        g.SubTotalCupom = Dinheiro::centavos(13700);
        g.ValorPago = Dinheiro::centavos(15000);
        auto comp = std::make_shared<spdNFe>();
        comp->PastaPrograma = dir.path();
        comp->NomeCertificado = QStringLiteral("loja.pfx");
        comp->DefineSenhaCertificado(QStringLiteral("1234"));
        comp->PastaEsquemas = QStringLiteral(LUMIVO_SOURCE_DIR "/data/Esquemas");
        // The 35 and the 2 repeat EmitenteCodigoUF and AmbienteNFCe set above; change them
        // together.
        comp->DefineEnderecosConsulta(35, 2, QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode"),
                                      QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta"));
        g.ComponenteNFCe = comp;
    }

    // dir comes first because members are built in this order and amb is initialised from
    // dir.path(); being destroyed last, it also keeps the folder until the other members are gone.
    QTemporaryDir dir;
    EstadoGlobal g;
    Ambiente amb;
    MensagensMudas msg;
    RelogioFixo relogio{QDateTime(QDate(2026, 12, 16), QTime(10, 0))};
    CursoresForm2 form2;
    Contexto ctx;
};

} // namespace lumivo::bench

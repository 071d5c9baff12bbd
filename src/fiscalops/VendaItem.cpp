// The first item opens the receipt; every item the device accepts is recorded at once. Amounts
// reach the devices from exact thousandths and hundredths, in the form each one takes.

#include "base/Exato.h"
#include "base/Utilidades.h"
#include "base/Relogio.h"
#include "device/EnvioSerial.h"
#include "device/Comandos_Impressora.h"
#include "device/DriverInterno.h"
#include "device/ProtocoloNCR.h"
#include "device/ProtocoloYanco.h"
#include "fiscalops/OperacoesFiscais.h"
#include "salerecord/Grava_Cupom.h"
#include "salerecord/Grava_Documento_Nao_Fiscal.h"
#include "salerecord/Grava_Item.h"
#include "salerecord/GravacaoVenda.h"

#include <QSqlQuery>

namespace lumivo::Comandos_Impressora {

using driver::bema;
using driver::caixaCritica;
using driver::caixaSemIcone;
using driver::chamar;
using driver::daruma;
using driver::eh;
using driver::ncr;
using driver::ncrComStatus;
using driver::numero;
using driver::yanco;

namespace {

const QString AliquotaNaoCadastrada = QStringLiteral("Alíquota Não Cadastrada na Impressora Fiscal!");
const QString ImpressoraDesligada = QStringLiteral("Impressora desligada ou cabo de comunicação desconectado");

// The slot a situation below 14 names has a rate in the settings.
bool slotTemTaxa(const EstadoGlobal& g, int situacao) {
    if (situacao < 1 || situacao > 16)
        return true;
    return !g.ValorAliquota[static_cast<size_t>(situacao - 1)].trimmed().isEmpty();
}

QString situacaoImpressora(const QString& s) {
    if (s == QLatin1String("14"))
        return QStringLiteral("FF");
    if (s == QLatin1String("15"))
        return QStringLiteral("II");
    if (s == QLatin1String("16"))
        return QStringLiteral("NN");
    return s;
}

// The NCR drawer must be closed before a receipt opens. An open drawer is asked about until it
// is closed; a printer that does not answer the drawer query lets the cashier give up.
bool gavetaFechadaNCR(Contexto& ctx) {
    const QString texto = QStringLiteral("GAVETA ABERTA !\nFavor fechar a gaveta para iniciar venda.");
    for (;;) {
        const qint16 estado = VerificaEstadoGaveta(ctx);
        if (estado == 1)
            return true;
        if (estado == 3) {
            if (ctx.msg->mostrar({QStringLiteral("ATENÇÃO"), texto, Icone::Nenhum, Botoes::RepetirCancelar, 1}) ==
                Resposta::Cancelar)
                return false;
            continue;
        }
        ctx.msg->mostrar({QStringLiteral("ATENÇÃO"), texto, Icone::Nenhum, Botoes::Ok, 1});
    }
}

QString statusSerial(Contexto& ctx, int espera) {
    return Funcoes_Genericas::StatusComandoSerial(ctx, *ctx.MSComm1, espera);
}

// Bematech and NFC-e sell a rate slot only when the settings give it a rate.
bool taxaCadastrada(Contexto& ctx, int situacao) {
    if (situacao < 14 && !slotTemTaxa(*ctx.g, situacao)) {
        caixaCritica(ctx, AliquotaNaoCadastrada);
        return false;
    }
    return true;
}

// Takes off the device the item it has just sold (number `numero`, total in cents) and records
// nothing: its rows were never written.
bool cancelaItemNoDispositivo(Contexto& ctx, int numero, qint64 totalCentavos) {
    if (eh(ctx, "YANCO"))
        return yanco(ctx, QStringLiteral("1A"), 10, 1, false) == QLatin1String("OK");
    if (eh(ctx, "NCR"))
        return ncrComStatus(ctx, QStringLiteral("15") + QString::number(totalCentavos), 2, 1, 3) == QLatin1String("OK");
    if (eh(ctx, "BEMATECH"))
        return chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_CancelaItemAnterior) == 1;
    if (eh(ctx, "DARUMA")) {
        const QByteArray n = QString::number(numero).rightJustified(4, u'0').toLatin1();
        return chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_CancelaItemGenerico, n.constData()) == 1;
    }
    return true; // NFC-e: no device holds it
}

// Cancels on the device the receipt it has just opened and records nothing.
bool cancelaCupomNoDispositivo(Contexto& ctx) {
    if (eh(ctx, "YANCO"))
        return yanco(ctx, QStringLiteral("1D"), 10, 1, false) == QLatin1String("OK");
    if (eh(ctx, "NCR"))
        return ncrComStatus(ctx, QStringLiteral("18"), 2, 1, 3) == QLatin1String("OK");
    if (eh(ctx, "BEMATECH"))
        return chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_CancelaCupom) == 1;
    if (eh(ctx, "DARUMA"))
        return chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_CancelaCupom) == 1;
    return true;
}

// The device took the step but its rows could not be written. The device undoes it, so the two
// agree and nothing is sold twice, and one box tells the cashier both.
void avisaDesfeito(Contexto& ctx, const GravacaoVenda::FalhaAdiada& f, const QString& mensagem, const QString& desfeito) {
    caixaCritica(ctx, (f.houve() ? f.texto() : mensagem) + QStringLiteral("\r\n\r\n") + desfeito);
}

// The receipt row of a receipt the device has just opened; when it cannot be written the device's
// receipt is cancelled.
bool gravaCupomOuCancela(Contexto& ctx) {
    GravacaoVenda::FalhaAdiada f(ctx);
    if (Sintegra::Grava_Cupom(ctx))
        return true;
    ctx.g->CupomAberto = false;
    const bool cancelado = cancelaCupomNoDispositivo(ctx);
    avisaDesfeito(ctx, f, QStringLiteral("Erro ao Gravar Cupom Fiscal!"),
                  cancelado ? QStringLiteral("O cupom foi cancelado na impressora. Registre a venda novamente.")
                            : QStringLiteral("O cupom não pôde ser cancelado na impressora: cancele o cupom antes de "
                                             "continuar."));
    return false;
}

// The rows of an item the device has just sold; when they cannot be written the device takes
// the item off, and the next item takes the number after it, as the device counts.
bool gravaItemOuCancela(Contexto& ctx, qint64 totalCentavos) {
    EstadoGlobal& g = *ctx.g;
    const int numero = qMax(1, g.NumeroItem.trimmed().toInt());
    GravacaoVenda::FalhaAdiada f(ctx);
    if (Sintegra::Grava_Item(ctx))
        return true;
    if (eh(ctx, "NFC-e")) {
        caixaCritica(ctx, f.houve() ? f.texto() : QStringLiteral("Erro ao Gravar Item do Cupom Fiscal!"));
        return false;
    }
    const bool cancelado = cancelaItemNoDispositivo(ctx, numero, totalCentavos);
    if (cancelado) {
        g.NumeroItem = QString::number(numero + 1);
        g.QuantidadeItens = numero;
    }
    g.CodigoSituacaoTributaria.clear();
    avisaDesfeito(ctx, f, QStringLiteral("Erro ao Gravar Item do Cupom Fiscal!"),
                  cancelado ? QStringLiteral("O item foi cancelado na impressora. Registre-o novamente.")
                            : QStringLiteral("O item não pôde ser cancelado na impressora: cancele o cupom antes de "
                                             "continuar."));
    return false;
}

std::optional<bool> abreCupom(Contexto& ctx, bool& avisado);

// A printer's day ends with its Z: until the next day it opens no receipt. The day a Z closes is
// its movement day, whenever the Z was taken: a Z of yesterday's movement made after midnight or
// this morning leaves today open. The movement day of the last Z taken here, or a closed local
// day row of today's movement, says whether today's is done, so the cashier learns why before
// the printer is asked.
bool diaEncerradoHoje(Contexto& ctx) {
    if (eh(ctx, "NFC-e"))
        return false;
    const QDate hoje = ctx.relogio ? ctx.relogio->hoje() : QDate::currentDate();
    if (ctx.g->DiaFechadoUltimaZ == hoje)
        return true;
    QSqlDatabase db = GravacaoVenda::bancoLocal(ctx);
    if (!db.isOpen())
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM Tb_Z WHERE Serie_IF = ? AND Data_Mov = ? AND COO_Fin IS NOT NULL"));
    q.addBindValue(ctx.g->NumeroSerieECF);
    q.addBindValue(hoje);
    return q.exec() && q.next();
}

// The first item opens the receipt; a refused opening shows its box, and nothing is sold.
bool abreSeFechado(Contexto& ctx) {
    if (ctx.g->CupomAberto)
        return true;
    // A report left open on a printer that was silent through its close would refuse the receipt.
    PAF::FechaRelatorioDeixadoAberto(ctx);
    bool avisado = false;
    if (abreCupom(ctx, avisado) != std::optional<bool>(true)) {
        if (!avisado)
            caixaSemIcone(ctx, QStringLiteral("Cupom não pode ser aberto."));
        return false;
    }
    ctx.g->CupomAberto = true;
    return true;
}

struct EntregaItem {
    QString codigo, quantidade, preco;
};

} // namespace

std::optional<bool> AbreCupom(Contexto& ctx) {
    bool avisado = false;
    return abreCupom(ctx, avisado);
}

namespace {

std::optional<bool> abreCupom(Contexto& ctx, bool& avisado) {
    EstadoGlobal& g = *ctx.g;
    const bool bematech = eh(ctx, "BEMATECH"), darumaT = eh(ctx, "DARUMA"), nfce = eh(ctx, "NFC-e");
    if (bematech) {
        g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_VerificaImpressoraLigada);
        g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_VerificaEstadoImpressoraMFD, &g.StatusACK,
                              &g.StatusST1, &g.StatusST2, &g.StatusST3);
    } else if (darumaT) {
        g.RetornoECF = chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_VerificaImpressoraLigada);
        if (g.RetornoECF.toInt() != 1) {
            caixaCritica(ctx, ImpressoraDesligada);
            return std::nullopt;
        }
        g.RetornoECF = chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_VerificaEstadoImpressora, &g.StatusACK,
                              &g.StatusST1, &g.StatusST2);
    } else if (nfce) {
        g.RetornoECF = 0;
        g.StatusST1 = 0;
    }
    if (g.StatusST1 >= 128) {
        caixaCritica(ctx, QStringLiteral("Fim de Papel"));
        return std::nullopt;
    }
    if (bematech) {
        QString documento, nome, endereco;
        const auto& c = g.ClienteCupom;
        if (!c[0].trimmed().isEmpty() || !c[1].trimmed().isEmpty() || !c[2].trimmed().isEmpty()) {
            documento = Funcoes_Genericas::brancosDireita(c[0], 29);
            nome = Funcoes_Genericas::brancosDireita(c[1], 30);
            QStringList partes;
            for (int i : {2, 3, 5, 6})
                partes << c[static_cast<size_t>(i)].trimmed();
            endereco = Funcoes_Genericas::brancosDireita(partes.join(u' '), 80);
        }
        (void)DataHoraImpressora(ctx);
        const QByteArray d = documento.toLatin1(), n = nome.toLatin1(), e = endereco.toLatin1();
        g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_AbreCupomMFD, d.constData(), n.constData(),
                              e.constData());
        if (StatusCupom(ctx).toInt() != 2)
            return false;
        avisado = true;
        return gravaCupomOuCancela(ctx);
    }
    if (darumaT) {
        const QByteArray cabecalho = Funcoes_Genericas::brancosDireita(g.ClienteCupom[0], 29).toLatin1();
        const int r = chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_AbreCupom, cabecalho.constData());
        (void)DataHoraImpressora(ctx);
        if (r != 1)
            return std::nullopt;
        avisado = true;
        return gravaCupomOuCancela(ctx);
    }
    if (nfce && StatusCupom(ctx).toInt() == 1) {
        (void)DataHoraImpressora(ctx);
        if (!Sintegra::Grava_Cupom(ctx)) {
            avisado = true; // the writer's box says why
            return false;
        }
        g.CupomIniciado = 1;
        return true;
    }
    return std::nullopt;
}

} // namespace

QString VendeItem(Contexto& ctx, const QString& codigo, const QString& descricao, const QString& quantidade,
                  const QString& precoUnitario, const QString& total, const QString& situacao,
                  const QString& tresDigitos) {
    EstadoGlobal& g = *ctx.g;
    const bool yanco = eh(ctx, "YANCO"), ncr = eh(ctx, "NCR"), bematech = eh(ctx, "BEMATECH"),
               darumaT = eh(ctx, "DARUMA"), nfce = eh(ctx, "NFC-e");
    if (!(yanco || ncr || bematech || darumaT || nfce))
        return {};
    if (!g.CupomAberto && diaEncerradoHoje(ctx)) {
        caixaCritica(ctx, QStringLiteral("Dia fiscal encerrado pela Redução Z de hoje.\nNovas vendas somente no "
                                         "próximo dia."));
        return {};
    }

    // Amounts are read once, exactly; a text that is no amount sends nothing.
    const auto q = Exato::ler(quantidade, 3);
    const auto p = Exato::ler(precoUnitario, 3);
    const auto tot = Exato::ler(total, 2);
    const auto cod = Exato::ler(codigo, 0);
    // A situation that names no slot (no number, or below 01) is refused before anything is
    // sent; 14 to 16 need no slot, and 17 upward goes as it is.
    bool numerica = false;
    const int sit = situacao.trimmed().toInt(&numerica);
    if (!numerica || sit < 1) {
        caixaCritica(ctx, AliquotaNaoCadastrada);
        return {};
    }
    if (!q || !p || !tot || !cod) {
        caixaCritica(ctx, QStringLiteral("Erro ao Processar Item!"));
        return {};
    }
    const QString situacao2 = QString::number(sit).rightJustified(2, u'0');

    QString resposta;
    EntregaItem entrega{codigo, quantidade, precoUnitario};
    if (yanco) {
        if (!ctx.MSComm1)
            return QStringLiteral("Impressora não responde");
        const QString comando = QStringLiteral("14") + Funcoes_Genericas::zerosEsquerda(*cod, 13) + Funcoes_Genericas::brancosDireita(descricao, 30) +
                                Funcoes_Genericas::zerosEsquerda(*p, 9) + Funcoes_Genericas::zerosEsquerda(*q, 7) +
                                Funcoes_Genericas::zerosEsquerda(Exato::arredonda(*tot, 2, 3), 12) + situacao2 + tresDigitos;
        resposta = Funcoes_Genericas::EnviaComandoYanco(g, *ctx.MSComm1, Funcoes_Genericas::MontaPacoteYanco(g, comando),
                                                        10, 1, false);
        entrega = {Funcoes_Genericas::zerosEsquerda(*cod, 13), Funcoes_Genericas::zerosEsquerda(*q, 7), Funcoes_Genericas::zerosEsquerda(*p, 9)};
    } else if (ncr) {
        g.EstadoCupom = 0;
        if (!ctx.MSComm1)
            return QStringLiteral("Erro");
        // The system's number format, digit grouping included ("1.234,500"), from exact thousandths.
        QString qtd = Exato::texto(*q, 3);
        for (qsizetype i = qtd.indexOf(u',') - 3; i > 0; i -= 3)
            qtd.insert(i, u'.');
        QString st = QStringLiteral("T") + situacao.trimmed();
        if (sit >= 14 && sit <= 16)
            st = QStringLiteral("FIN").mid(sit - 14, 1);
        resposta = QStringLiteral("OK");
        if (!g.CupomAberto) {
            if (!gavetaFechadaNCR(ctx))
                return {};
            resposta = Funcoes_Genericas::EnviaComandoSerial(ctx, *ctx.MSComm1,
                                                             QStringLiteral("10") + QString(40, u'-') + u'\\', 5, 1, false);
            if (resposta != QLatin1String("OK"))
                return resposta;
            resposta = statusSerial(ctx, 4);
            if (resposta == QLatin1String("OK")) {
                g.CupomAberto = true;
                // The receipt row, as on the library printers, once the printer opened it.
                if (!gravaCupomOuCancela(ctx))
                    return QStringLiteral("Erro ao Gravar Cupom Fiscal!");
            }
        }
        if (resposta == QLatin1String("OK")) {
            const QString comando = QStringLiteral("11") + Funcoes_Genericas::zerosEsquerda(*cod, 14) + u'\\' +
                                    Funcoes_Genericas::brancosDireita(descricao, 20) + u'\\' + qtd + u'\\' + precoUnitario +
                                    u'\\' + QString::number(*tot) + u'\\' + st;
            resposta = Funcoes_Genericas::EnviaComandoSerial(ctx, *ctx.MSComm1, comando, 2, 1, false);
            if (resposta == QLatin1String("OK"))
                resposta = statusSerial(ctx, 3);
        }
        entrega = {Funcoes_Genericas::zerosEsquerda(*cod, 14), qtd, precoUnitario};
    } else if (bematech) {
        g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_VerificaImpressoraLigada);
        if (g.RetornoECF.toInt() != 1) {
            caixaCritica(ctx, ImpressoraDesligada);
            return {};
        }
        g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_VerificaEstadoImpressoraMFD, &g.StatusACK,
                              &g.StatusST1, &g.StatusST2, &g.StatusST3);
        if (g.StatusST1 >= 128) {
            caixaCritica(ctx, QStringLiteral("Fim de Papel"));
            return {};
        }
        g.FechamentoIniciadoECF = 0;
        (void)StatusCupom(ctx);
        if (g.FechamentoIniciadoECF == 1) {
            caixaCritica(ctx, QStringLiteral("Cupom Fiscal Totalizado!"));
            g.FechamentoIniciadoECF = 0;
            return {};
        }
        if (!taxaCadastrada(ctx, sit))
            return {};
        if (!abreSeFechado(ctx))
            return {};
        const QByteArray c = Funcoes_Genericas::zerosEsquerda(*cod, 14).toLatin1(), d = descricao.toLatin1(),
                         s = situacaoImpressora(situacao2).toLatin1(), pr = Exato::texto(*p, 3).toLatin1(),
                         qt = Exato::texto(*q, 3).toLatin1(), un = g.UnidadeProduto.toLatin1();
        g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_VendeItemDepartamento, c.constData(),
                              d.constData(), s.constData(), pr.constData(), qt.constData(), "0", "0", "01",
                              un.constData());
        entrega = {Funcoes_Genericas::zerosEsquerda(*cod, 14), Funcoes_Genericas::zerosEsquerda(*q, 7), Funcoes_Genericas::zerosEsquerda(*p, 8)};
        resposta = QStringLiteral("OK");
        if (g.RetornoECF.toInt() != 1) {
            resposta = QStringLiteral("Erro de Comunicação com o ECF!");
            // The answer holds no status: the box decodes the printer's status bytes instead.
            (void)chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_VerificaEstadoImpressoraMFD, &g.StatusACK,
                         &g.StatusST1, &g.StatusST2, &g.StatusST3);
            caixaSemIcone(ctx, resposta + Funcoes_Genericas::StatusBematechTexto(
                                              QStringLiteral("%1-%2").arg(g.StatusST1, 3, 10, QLatin1Char('0'))
                                                  .arg(g.StatusST2, 3, 10, QLatin1Char('0'))));
        }
    } else if (darumaT) {
        g.RetornoECF = chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_VerificaImpressoraLigada);
        if (g.RetornoECF.toInt() != 1) {
            caixaCritica(ctx, ImpressoraDesligada);
            return {};
        }
        g.RetornoECF = chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_VerificaEstadoImpressora, &g.StatusACK,
                              &g.StatusST1, &g.StatusST2);
        if (g.StatusST1 >= 128) {
            caixaCritica(ctx, QStringLiteral("Fim de Papel"));
            return {};
        }
        if (!abreSeFechado(ctx))
            return {};
        const QByteArray c = codigo.toLatin1(), d = descricao.toLatin1(), s = situacaoImpressora(situacao).toLatin1(),
                         qt = quantidade.toLatin1(), pr = precoUnitario.toLatin1();
        const int r = chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_VendeItem, c.constData(), d.constData(),
                             s.constData(), "I", qt.constData(), 2, pr.constData(), "$", "0,00");
        resposta = QStringLiteral("OK");
        if (r != 1) {
            resposta = QStringLiteral("ERRO");
            caixaCritica(ctx, QStringLiteral("Erro ao Processar Item!"));
        }
    } else if (nfce) {
        g.RetornoECF = 1;
        g.FechamentoIniciadoECF = 0;
        (void)StatusCupom(ctx);
        if (!taxaCadastrada(ctx, sit))
            return {};
        if (!abreSeFechado(ctx))
            return {};
        g.RetornoECF = 1;
        resposta = QStringLiteral("OK");
    }

    if (resposta != QLatin1String("OK"))
        return resposta;
    g.ItemCodigo = entrega.codigo;
    g.ItemQuantidade = entrega.quantidade;
    g.ItemPrecoUnitario = entrega.preco;
    g.CodigoSituacaoTributaria = situacao.trimmed();
    // Yanco opens the receipt with its first item: its row comes with that item.
    if (yanco && !g.CupomAberto) {
        if (!gravaCupomOuCancela(ctx))
            return QStringLiteral("Erro ao Gravar Cupom Fiscal!");
        g.CupomAberto = true;
    }
    if (!gravaItemOuCancela(ctx, *tot))
        return QStringLiteral("Erro ao Gravar Item do Cupom Fiscal!");
    g.SubTotalCupom += Dinheiro::centavos(*tot);
    return resposta;
}

QString IdentificaConsumidor(Contexto& ctx, const QString& documento, const QString& nome, const QString& linha3,
                             const QString& linha4, const QString& linha5, const QString& linha6,
                             const QString& linha7) {
    if (!ctx.MSComm1)
        return QStringLiteral("Impressora não responde");
    QString comando = QStringLiteral("31") + Funcoes_Genericas::brancosDireita(documento, 30);
    for (const QString* l : {&nome, &linha3, &linha4, &linha5, &linha6, &linha7})
        comando += Funcoes_Genericas::brancosDireita(*l, 42);
    return Funcoes_Genericas::EnviaComandoYanco(*ctx.g, *ctx.MSComm1, Funcoes_Genericas::MontaPacoteYanco(*ctx.g, comando),
                                                10, 1, false);
}

} // namespace lumivo::Comandos_Impressora

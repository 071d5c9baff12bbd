-- The company record of the demonstration shop, which a terminal of a shop with a server gets
-- from the server and a stand-alone terminal from its installer. The CNPJ carries valid check
-- digits; the state is Sao Paulo (city code of the IBGE, state code 35). Regime_Tributario is
-- the NFC-e's CRT: 1 Simples Nacional.
UPDATE Tb_Usuario SET CNPJ = '11222333000181', RS = 'MERCADINHO DEMONSTRACAO LTDA', Nome_Fantasia = 'MERCADINHO DEMONSTRACAO',
    End_Sint = 'RUA DAS FLORES', N_Sint = '100', Compl = '', Bairro = 'CENTRO', Cod_Mun = '3550308', Cidade = 'SAO PAULO',
    Cod_UF = '35', UF = 'SP', CEP = '01001000', Cod_Pais = '1058', Fone = '1133334444', FAX = '', Resp = 'RESPONSAVEL DEMONSTRACAO',
    IM = '', Email_Resp = 'loja@demonstracao.invalid', IE = '111111111119', Regime_Tributario = '1';

-- The receipt header and footer of the sale screen.
INSERT INTO Tb_ConVendas (FANTASIA, ENDERECO1, ENDERECO2, FONE, RODAPE1, RODAPE2, Cupom_Adicional, bProdutos, dVias, bServico,
                          iTaxa, bEstoque, TelaVenda)
SELECT 'MERCADINHO DEMONSTRACAO', 'RUA DAS FLORES, 100 - CENTRO', 'SAO PAULO - SP', '(11) 3333-4444', 'OBRIGADO PELA PREFERENCIA',
       'VOLTE SEMPRE', 0, 0, 1, 0, 0, 0, 0
WHERE NOT EXISTS (SELECT 1 FROM Tb_ConVendas);

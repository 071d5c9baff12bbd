-- Products of the demonstration shop, as a shop's installer or its product import leaves them in
-- the local file of a stand-alone terminal. What a product needs to sell:
--   CODIGO       the code typed or scanned at the sale screen;
--   DESCRICAO    printed and shown (upper case), ABREVIACAO the short name of the receipt line;
--   ST           the printer's rate slot: 01..13 name ALIQUOTA1..ALIQUOTA13 of the rate table,
--                14 tax substitution, 15 exempt, 16 not taxed; Situacao_Tributaria its text as the
--                product editor writes it from that rate table (01 T18,00, 02 T12,00, 14 F1,
--                15 I1; an index that names no programmed slot gets none);
--   UN           unit (UN, KG, ...), PRECO the price, IAT A (rounding) / T (truncation),
--                IPPT T (made by third parties) / P (own production);
-- and for the NFC-e: Cod_NCM, CFOP_ECF, Origem, CST (two digits: CST of the normal regime; three
-- digits: CSOSN of the Simples Nacional), CST_PIS / CST_Cofins with their rates, Codigo_CEST for
-- goods under tax substitution.
INSERT INTO PRODUTOS (CODIGO, DESCRICAO, ABREVIACAO, ST, Situacao_Tributaria, UN, DEP, PRECO, QD, IAT, IPPT, Cod_NCM, CFOP_ECF, Origem, CST,
                      CST_PIS, Aliquota_PIS, CST_Cofins, Aliquota_Cofins, Codigo_CEST)
VALUES
    (1, 'ARROZ BRANCO TIPO 1 5KG', 'ARROZ TIPO 1 5KG', '01', 'T18,00', 'UN', 1, 24.90, 100, 'A', 'T', '10063021', '5102', '0', '102',
     '49', 0, '49', 0, NULL),
    (2, 'FEIJAO CARIOCA TIPO 1 1KG', 'FEIJAO CARIOCA 1KG', '02', 'T12,00', 'UN', 1, 8.49, 100, 'A', 'T', '07133319', '5102', '0', '102',
     '49', 0, '49', 0, NULL),
    (3, 'CAFE TORRADO E MOIDO 500G', 'CAFE MOIDO 500G', '01', 'T18,00', 'UN', 1, 17.90, 100, 'A', 'T', '09012100', '5102', '0', '102',
     '49', 0, '49', 0, NULL),
    (4, 'REFRIGERANTE COLA PET 2L', 'REFRIGERANTE COLA 2L', '14', 'F1', 'UN', 1, 9.99, 100, 'A', 'T', '22021000', '5405', '0', '500',
     '49', 0, '49', 0, '0300700'),
    (5, 'OVOS BRANCOS GRANDES DUZIA', 'OVOS BRANCOS DZ', '15', 'I1', 'UN', 1, 11.50, 100, 'A', 'T', '04072100', '5102', '0', '102',
     '49', 0, '49', 0, NULL);

-- The units of measure the products above are sold and bought in, so that the product editor
-- finds them registered.
INSERT INTO Tb_UN (Sigla_UN, Nome_UN)
SELECT 'UN', 'UNIDADE' WHERE NOT EXISTS (SELECT 1 FROM Tb_UN WHERE Sigla_UN = 'UN');
INSERT INTO Tb_UN (Sigla_UN, Nome_UN)
SELECT 'KG', 'QUILOGRAMA' WHERE NOT EXISTS (SELECT 1 FROM Tb_UN WHERE Sigla_UN = 'KG');

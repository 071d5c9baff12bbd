-- Recibo keeps an NFC-e's digest value (28 base64 characters) or a voiding protocol: 20 characters
-- cut the digest, and the server refused the authorisation and the copy of the sale.
ALTER TABLE Tb_Cupom ALTER COLUMN Recibo TYPE VARCHAR(60);

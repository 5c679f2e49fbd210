-- The DSV account of the demo company and the warehouse it keeps:
-- placeholder host and credentials, to be replaced by the installation's own.
INSERT INTO magazie (magazie, den_magazie, eu_punct_lucru, da_nu_magazie_rezervare) VALUES
    ('DSV', 'Depozit DSV (stoc externalizat)', 'SEDIU', false)
ON CONFLICT (magazie) DO NOTHING;

INSERT INTO firma_servicii_web (firma, client_den, client_id, user_name, user_pass, adresa_ip, protocol_transmisie, magazie)
VALUES ('DSV', 'Stoc externalizat', '0000000', 'demo-dsv', 'schimbati-parola', 'sftp.dsv.example.invalid', 'sftp', 'DSV');

-- Courier accounts of the demo company: placeholder hosts and credentials,
-- to be replaced by the installation's own.
INSERT INTO firma_servicii_web (firma, client_den, client_id, user_name, user_pass, adresa_ip, protocol_transmisie)
VALUES ('Fan Courier', 'Vanzari', '0000000', 'demo-fan', 'schimbati-parola', 'fancourier.example.invalid', 'https'),
       ('DPD',         'Vanzari', '0000000', 'demo-dpd', 'schimbati-parola', 'dpd.example.invalid',        'https');
